/*
 * Paints the category icons and the report logo in code, so no image files have to be found at run
 * time. The icons are made at the first call and shared after that, while the logo is painted anew
 * each time. QPixmap needs a running GUI application, so the icons can't be asked for before there
 * is one.
 */
#include "training/resultpictures.h"

#include <QPainter>
#include <QPixmap>

namespace orvia {

const QList<QIcon> &categoryPictures()
{
    // A hollow ring still asks for a category; a filled one has it.
    static const QList<QIcon> pictures = [] {
        QList<QIcon> list;
        // This order makes the hollow ring index 0 and the filled one index 1;
        // categoryPictureNames has to list its texts in the same order.
        for (const bool filled : {false, true}) {
            QPixmap pixmap(16, 16);
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(0xc0, 0x30, 0x30), 1.5));
            p.setBrush(filled ? QColor(0xc0, 0x30, 0x30) : QColor(Qt::transparent));
            // The ring runs from 2.5 to 13.5 and the pen adds 0.75 on each side, so it stays
            // inside the 16 pixels.
            p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
            // The painter has to let go of the pixmap before the icon takes a copy.
            p.end();
            list.append(QIcon(pixmap));
        }
        return list;
    }();
    return pictures;
}

QImage reportLogo()
{
    // Drawn rather than shipped: an open book in the program's blue and yellow.
    QImage image(240, 160, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1f, 0x4f, 0x99), 6));
    p.setBrush(QColor(0x2f, 0x6f, 0xc9));
    p.drawRoundedRect(QRectF(10, 20, 105, 120), 10, 10);
    p.setBrush(QColor(0xf2, 0xc2, 0x1b));
    p.drawRoundedRect(QRectF(125, 20, 105, 120), 10, 10);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(64);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(10, 20, 105, 120), Qt::AlignCenter, QStringLiteral("O"));
    p.setPen(QColor(0x1f, 0x4f, 0x99));
    p.drawText(QRectF(125, 20, 105, 120), Qt::AlignCenter, QStringLiteral("P"));
    p.end();
    return image;
}

QStringList categoryPictureNames()
{
    return {QStringLiteral("Felkategori saknas"), QStringLiteral("Felkategori vald")};
}

} // namespace orvia
