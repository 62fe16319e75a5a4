// Picture box.
#include "masterdata/picturebox.h"

#include "masterdata/jpegimage.h"

PictureBox::PictureBox(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("Image1"));
    setAlignment(Qt::AlignCenter);
    setMinimumSize(200, 200);
    setFrameShape(QFrame::StyledPanel);
}

bool PictureBox::showFile(const QString &path)
{
    m_image = path.trimmed().isEmpty() ? QImage() : loadPicture(path.trimmed());
    rescale();
    return !m_image.isNull();
}

void PictureBox::rescale()
{
    if (m_image.isNull()) {
        clear();
        return;
    }
    const QSize room = contentsRect().size();
    QImage shown = m_image;
    if (m_image.width() > room.width() || m_image.height() > room.height())
        shown = m_image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    setPixmap(QPixmap::fromImage(shown));
}

void PictureBox::resizeEvent(QResizeEvent *e)
{
    QLabel::resizeEvent(e);
    rescale();
}
