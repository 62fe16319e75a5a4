// Fyg1, Ftjyg1, Fyg2
// Employees: the list, its editor and the employee picker.
#pragma once

#include "shell/editdialog.h"
#include "shell/listwindow.h"
#include "shell/searchpicker.h"

class TFyg1 : public ListWindow
{
    Q_OBJECT
public:
    explicit TFyg1(QWidget *parent = nullptr);
    void addEmployee();
    void editEmployee();
    void deleteEmployee();
};

class TFtjyg1 : public EditDialog
{
    Q_OBJECT
public:
    TFtjyg1(EntryMode mode, QWidget *parent = nullptr);

protected:
    void resetForNext() override;
};

// The ten document dialogs that name a handler get the chosen name by their tag.
class TFyg2 : public SearchPicker
{
    Q_OBJECT
public:
    TFyg2(const QString &callerTag, std::function<void(const QString &)> sink, QWidget *parent = nullptr);
    static QStringList servedTags();
};

inline QPointer<TFyg1> Fyg1;
