// Fczrz1, Fcxczrz1
// The owner's log "操作日志": what was done at the tills and in the back office where money
// can go missing, for the administrator to read. Query by date, operator and kind; print;
// export. The program never changes or deletes a row of it.
#pragma once

#include "shell/listwindow.h"
#include "shell/querydialog.h"

class TFczrz1 : public ListWindow
{
    Q_OBJECT
public:
    explicit TFczrz1(QWidget *parent = nullptr);

    // Only the administrator reads the log; anyone else is told so (false).
    static bool allowed();

    void queryLog(); // 查询
    void print();    // 打印

    // Re-queries by the condition lines of the query dialog, latest first.
    void runQuery(const QStringList &conditions, const Params &params);
    // Today's rows.
    void defaultQuery() override;
};

// Query dialog of the owner's log: kind, operator, and a range of days.
class TFcxczrz1 : public QueryDialog
{
    Q_OBJECT
public:
    explicit TFcxczrz1(TFczrz1 *list);
};

inline QPointer<TFczrz1> Fczrz1;
