// Fdaohang1
// Business navigation map: the shop's flow as a picture whose captions and symbols run the
// main menu's commands.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>

// A caption or click area on the map: hand cursor, green text while the pointer is over it.
class TNavLabel : public QLabel
{
    Q_OBJECT
public:
    TNavLabel(const QString &name, const QString &caption, const QString &command, QWidget *parent);
    QString command() const { return m_command; }
    bool hovered() const { return m_hovered; }

signals:
    void clicked(const QString &command);

protected:
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void paintHover(bool on);
    QString m_command;
    bool m_hovered = false;
};

class TFdaohang1 : public QWidget
{
    Q_OBJECT
public:
    explicit TFdaohang1(QWidget *parent = nullptr);

    // The caption or click area by its name ("cg", "xs2", "help" …).
    TNavLabel *area(const QString &name) const;
    // Every caption and click area, in the order they were laid out.
    QList<TNavLabel *> areas() const { return m_areas; }

signals:
    // A caption or click area asks for a main menu command ("N301" …).
    void commandRequested(const QString &command);

private:
    TNavLabel *addArea(const char *name, const QString &caption, const char *command, const QRect &r);
    QList<TNavLabel *> m_areas;
};

inline QPointer<TFdaohang1> Fdaohang1;
