/*
 * Paints the held pixmap inside a sunken one-pixel panel, clipped to the inner area, and emits
 * click on a left-button release inside the widget.
 */
#include "about/PictureBox.h"

#include <QMouseEvent>
#include <QPainter>

namespace about {

PictureBox::PictureBox(const QPixmap& picture, QWidget* parent)
    : QFrame(parent), picture_(picture) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setClipRect(contentsRect());
    painter.drawPixmap(contentsRect().topLeft(), picture_);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    // A press dragged off the widget before release emits nothing, since the release point must
    // lie within rect().
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit click();
}

} // namespace about
