#pragma once
// Search picker: a modal list with two search fields that narrow it as one types, and
// "选择", "新增", "关闭"; the chosen key goes to the caller when its tag is one the picker serves.

#include "shell/listwindow.h"
#include "shell/searchbar.h"

class QLineEdit;
class QPushButton;

struct PickerSearch
{
    QString caption; // "按厂商名称名称"
    QString column;  // "mc"
};

class SearchPicker : public ListWindow
{
    Q_OBJECT
public:
    // The first search is always a condition; the second only when not blank.
    SearchPicker(Dataset *ds, const QString &table, const PickerSearch &first, const PickerSearch &second,
                 const QString &keyColumn, const QString &emptyText, QWidget *parent = nullptr);

    QLineEdit *Edit1;
    QLineEdit *Edit2;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3; // 选择 新增 关闭

    // The caller and where its choice goes; tags outside `served` write nothing.
    void setCaller(const QString &tag, std::function<void(const QString &)> sink);
    QString callerTag() const { return m_tag; }
    void setServedTags(const QStringList &tags) { m_served = tags; }
    // "新增" opens the list's editor in add mode.
    void setAddAction(std::function<void()> add) { m_add = std::move(add); }

    virtual void search();
    void choose();
    void defaultQuery() override;

private:
    PickerSearch m_first, m_second;
    QString m_key;
    QString m_emptyText;
    QString m_tag;
    QStringList m_served;
    std::function<void(const QString &)> m_sink;
    std::function<void()> m_add;
};
