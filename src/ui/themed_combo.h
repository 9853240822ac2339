#pragma once

#include "palette.h"

#include <QComboBox>

namespace kestrand {

// A read-only drop-down drawn in exactly its theme's colours, in every state:
// closed, focused, hovered and with its list open. The platform style's own
// state colours never replace them.
class ThemedCombo : public QComboBox
{
    Q_OBJECT

public:
    explicit ThemedCombo(QWidget *parent = nullptr);

    // The field, the arrow-button face and the list take the theme's input
    // background, the text its main text colour, the frame its border.
    void set_colors(const ThemePalette &theme);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void style_list();

    ThemePalette m_colors = LIGHT_THEME;
    bool m_list_built = false;
};

} // namespace kestrand
