#pragma once
// Printing failed: no printer, a printer or receipt device that would not start or take the
// bytes. The message says why, in the operator's words.

#include <QString>
#include <stdexcept>

class PrintError : public std::runtime_error
{
public:
    explicit PrintError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};
