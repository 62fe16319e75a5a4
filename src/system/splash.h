// Fqd1
// Splash window shown while the program starts.
#pragma once

#include <QWidget>

class TFqd1 : public QWidget
{
    Q_OBJECT
public:
    explicit TFqd1(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *e) override;
};
