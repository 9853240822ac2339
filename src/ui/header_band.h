#pragma once

#include <QFrame>

class QPushButton;

namespace kestrand {

// The navy band across the top: the title, the subtitle, and the theme
// button laid over the band at 92 % of its width, half its height, showing a
// moon in the light theme and a sun in the dark one.
class HeaderBand : public QFrame
{
    Q_OBJECT

public:
    explicit HeaderBand(QWidget *parent = nullptr);

    // The button's symbol for the theme now shown.
    void set_dark(bool dark);

signals:
    void theme_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place_theme_button();

    QPushButton *m_btn_theme = nullptr;
};

} // namespace kestrand
