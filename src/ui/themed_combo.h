#pragma once

#include <QComboBox>

namespace kestrand {

struct ComboColors
{
    QRgb background; // field, arrow-button face and list
    QRgb text;       // field and list text
    QRgb arrow;
    QRgb border;
};

inline constexpr ComboColors LIGHT_COMBO{0xFFFFFFFF, 0xFF333333, 0xFF1B264F, 0xFFE0E0E0};
inline constexpr ComboColors DARK_COMBO{0xFF2C2C2C, 0xFFE0E0E0, 0xFFFFFFFF, 0xFF333333};

// A read-only drop-down drawn in exactly its theme's colours, in every state:
// closed, focused, hovered and with its list open. The platform style's own
// state colours never replace them.
class ThemedCombo : public QComboBox
{
    Q_OBJECT

public:
    explicit ThemedCombo(QWidget *parent = nullptr);

    void set_colors(const ComboColors &colors);
    [[nodiscard]] const ComboColors &colors() const noexcept { return m_colors; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void style_list();

    ComboColors m_colors = LIGHT_COMBO;
    bool m_list_built = false;
};

} // namespace kestrand
