#pragma once
// Picture box: shows a goods picture centred at its own size, scaled down when larger than
// the box; cleared silently when the file cannot be read.

#include <QLabel>

class PictureBox : public QLabel
{
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);
    // Shows the file; false (and an empty box) when it cannot be loaded.
    bool showFile(const QString &path);
    bool hasPicture() const { return !m_image.isNull(); }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void rescale();
    QImage m_image;
};
