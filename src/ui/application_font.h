#pragma once

#include <QFont>

namespace kestrand {

// While one lives, the application's font is the face given. A line edit
// lays out its empty text in the application's font as it is made, before
// it has a font of its own: made under one of these, it does so in its own
// face, and the desktop's default face, which nothing in the window shows,
// is not opened for that alone.
class ApplicationFont
{
public:
    explicit ApplicationFont(const QFont &face);
    ~ApplicationFont();
    ApplicationFont(const ApplicationFont &) = delete;
    ApplicationFont &operator=(const ApplicationFont &) = delete;

private:
    QFont m_before;
};

// Once the application's font has been set, Qt no longer changes it when the
// desktop's changes; this does, as Qt would have. For a theme change.
void follow_desktop_font();

} // namespace kestrand
