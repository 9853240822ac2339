#include "application_font.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace kestrand {

namespace {
// Whether the application's font was the desktop's when it was first set
// here: only then does it follow the desktop again.
bool g_follows_desktop = false;
} // namespace

ApplicationFont::ApplicationFont(const QFont &face)
    : m_before(QGuiApplication::font())
{
    if (!g_follows_desktop)
        g_follows_desktop = m_before == QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Qt Gui's own: QApplication's would also drop the fonts the desktop gives
    // menus, tool tips and message boxes.
    QGuiApplication::setFont(face);
}

ApplicationFont::~ApplicationFont()
{
    QGuiApplication::setFont(m_before);
}

void follow_desktop_font()
{
    if (g_follows_desktop)
        QGuiApplication::setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
}

} // namespace kestrand
