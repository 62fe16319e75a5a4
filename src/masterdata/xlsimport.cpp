// Spreadsheet import rules; the workbook itself is read by the separate reader program.
#include "masterdata/xlsimport.h"

#include "devices/xlsxreader.h"
#include "store/datamodule.h"
#include "store/pinyin.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QVector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>

#include <cmath>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace XlsImport {

namespace {

struct ModeDef
{
    const char *mode;
    const char *title;
    const char *templateFile;
    // "heading=column" pairs; a column ending in ":n" is a number column.
    const char *headings;
};

// What a column's cells must hold follows its code: ":n" a number, ":r" required, ":b" a
// date as 19810205, ":d" a date as 2026-01-02, ":m6" at most six characters.
const ModeDef kModes[] = {
    {"sp", "导入商品资料", "商品资料.xls",
     "类别=lb 编码=txm 商品名称=ppgg:r 单位=dw 采购单价=jj:n 销售单价=xj:n 库存数量=kcsl:n 库存单价=kcjg:n "
     "库存金额=kcje:n 数量提成=slt:n 金额提成=jet:n 积分基数=jfjs:n 商品描述=ms 备注=bz 打折标记=ztbj"},
    {"ghs", "导入厂商资料", "厂商资料.xls",
     "名称=mc 联系人=lxr 联系方式=lxdh 传真号码=lxcz 联系地址=lxdz 邮政编码=yb:m6 开户银行=yhmc 银行帐号=yhzh 备注=bz"},
    {"kh", "导入会员资料", "会员资料.xls",
     "会员卡号=bm 会员姓名=mc 性别=xb 会员等级=dj 会员折扣=zk:n 总积分=zjf:n 总消费=zxf:n 证件编码=zj 邮政编码=yb:m6 "
     "出生日期=csrq:b 联系方式=lxdh 联系地址=lxdz 备注=bz 开卡日期=kkrq:d 可用标记=ztbj"},
    {"zp", "导入赠品资料", "赠品资料.xls",
     "编码=txm 赠品名称=ppgg:r 单位=dw 库存数量=sl:n 库存单价=jg:n 库存金额=je:n 所需积分=jfjs:n"},
};

const ModeDef *find(const QString &mode)
{
    for (const ModeDef &m : kModes) {
        if (mode == QLatin1String(m.mode))
            return &m;
    }
    return nullptr;
}

// The column whose value already in the table makes a row a duplicate; empty: no check.
QString keyColumn(const QString &mode)
{
    if (mode == QLatin1String("ghs"))
        return QStringLiteral("mc");
    if (mode == QLatin1String("kh"))
        return QStringLiteral("bm");
    return {};
}

// A cell as the reader hands it over.
struct Cell
{
    enum Kind { Blank, Number, Text } kind = Blank;
    double number = 0;
    QString text;

    bool isBlank() const { return kind == Blank || (kind == Text && text.trimmed().isEmpty()); }
};

// Reading failed; the message says why. `detail`, when given, is what the operator is told
// instead (the message may carry a developer's reason).
struct ReadError
{
    QString message;
    QString detail = {};
};

// Text a number cell gives a text column: integers without a decimal part ("6901234",
// never "6901234.0"), others in their shortest exact form.
QString numberText(double d)
{
    if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

// "第7行“销售单价”：" and what is wrong with the cell.
ReadError refused(int row, const Heading &h, const QString &what)
{
    return ReadError{QStringLiteral("第%1行“%2”：%3").arg(row).arg(h.text, what)};
}

// A date column's text in the column's own form; throws when it is no date.
QString dateText(const QString &given, const Heading &h, int row)
{
    const QString t = given.trimmed();
    if (t.isEmpty())
        return given;
    QDate d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
    if (!d.isValid() || t.size() != 8)
        d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    const bool compact = h.date == Heading::Date::Compact;
    const QString form = compact ? QStringLiteral("yyyyMMdd") : QStringLiteral("yyyy-MM-dd");
    if (!d.isValid())
        throw refused(row, h,
                      QStringLiteral("“%1”不是有效的日期，应写作%2")
                          .arg(given, QDate(compact ? 1981 : 2026, compact ? 2 : 1, compact ? 5 : 2).toString(form)));
    return d.toString(form);
}

// The database value of a cell for its column; `row` is the sheet's row number.
QVariant valueFor(const Cell &c, const Heading &h, int row)
{
    if (h.required && c.isBlank())
        throw refused(row, h, QStringLiteral("不能为空"));
    if (!h.number) {
        QString text;
        switch (c.kind) {
        case Cell::Blank:
            return QStringLiteral(""); // empty text, not a missing value
        case Cell::Number:
            text = numberText(c.number);
            break;
        case Cell::Text:
            text = c.text.isNull() ? QStringLiteral("") : c.text;
            break;
        }
        if (h.date != Heading::Date::None)
            text = dateText(text, h, row);
        if (h.maxLength > 0 && text.trimmed().size() > h.maxLength)
            throw refused(row, h, QStringLiteral("“%1”过长，最多%2个字符").arg(text).arg(h.maxLength));
        return text;
    }
    if (c.isBlank())
        return QVariant(); // nothing given: the column stays without a value
    // Money keeps every figure a shop enters exactly within its range; beyond, it is no
    // quantity or price.
    const QString shown = c.kind == Cell::Text ? c.text.trimmed() : numberText(c.number);
    Money m;
    if (c.kind == Cell::Text) {
        // Text that reads as a plain decimal number counts as that number.
        static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
        if (!plain.match(shown).hasMatch())
            throw refused(row, h, QStringLiteral("“%1”不是有效的数值").arg(c.text));
        bool ok = false;
        m = Money::parse(shown.startsWith(QLatin1Char('+')) ? shown.mid(1) : shown, &ok);
        if (!ok || !m.inRange())
            throw refused(row, h, QStringLiteral("“%1”超出数值范围").arg(shown));
        return QVariant::fromValue(m);
    }
    if (!std::isfinite(c.number))
        throw refused(row, h, QStringLiteral("“%1”不是有效的数值").arg(shown));
    if (std::fabs(c.number) >= double(Money::LimitWhole))
        throw refused(row, h, QStringLiteral("“%1”超出数值范围").arg(shown));
    return QVariant::fromValue(Money::fromDouble(c.number));
}

// Where the workbook reader lives: beside the program, or (for the test programs) where
// the build put it. KESTRELO_SHEET_READER names another one.
QString readerProgram()
{
    const QString env = qEnvironmentVariable("KESTRELO_SHEET_READER");
    if (!env.isEmpty())
        return env;
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kestrelo-sheet"));
    if (QFileInfo(beside).isExecutable())
        return beside;
#ifdef KESTRELO_SHEET_READER
    return QStringLiteral(KESTRELO_SHEET_READER);
#else
    return beside;
#endif
}

// Bounds for the reader: a damaged file may make it loop or grow, never for long. It stops
// itself at SheetOutputLimit; a little more here leaves room for its last line.
constexpr int ReaderSeconds = 20;
constexpr qint64 ReaderOutputBytes = SheetOutputLimit + 64 * 1024;

ReadError unreadable()
{
    return ReadError{tooLargeOrDamaged()};
}

ReadError garbled()
{
    return ReadError{QStringLiteral("读表程序的输出无法识别")};
}

// One cell of the reader's output.
Cell cellOf(const QJsonValue &v)
{
    Cell c;
    if (v.isDouble()) {
        c.kind = Cell::Number;
        c.number = v.toDouble();
    } else if (v.isString()) {
        c.kind = Cell::Text;
        c.text = v.toString();
    } else if (!v.isNull()) {
        throw garbled();
    }
    return c;
}

// The rows of worksheet "Sheet1" as table values in heading order; blank rows left out.
// The workbook reader runs in a process of its own, so that a damaged file that crashes,
// hangs or talks nonsense there fails the import, nothing more. Its lines are taken as they
// come, so memory holds the values, never the whole text, and `progress` is told how many
// rows have come while the reader works.
QVector<QVariantList> readRows(const QString &path, const QList<Heading> &headings, const Progress &progress)
{
    if (!QFileInfo(path).isFile())
        throw ReadError{QStringLiteral("找不到文件：%1").arg(path)};
    QStringList args{path, QStringLiteral("Sheet1")};
    for (const Heading &h : headings)
        args << h.text;
    QProcess p;
    p.setProgram(readerProgram());
    p.setArguments(args);
    p.setStandardInputFile(QProcess::nullDevice());
#ifdef Q_OS_UNIX
    p.setChildProcessModifier([] {
        struct rlimit none = {0, 0};
        setrlimit(RLIMIT_CORE, &none);
        struct rlimit cpu = {ReaderSeconds, ReaderSeconds};
        setrlimit(RLIMIT_CPU, &cpu);
#if !defined(__SANITIZE_ADDRESS__)
        struct rlimit mem = {rlim_t(2) << 30, rlim_t(2) << 30};
        setrlimit(RLIMIT_AS, &mem);
#endif
    });
#endif
    p.start();
    if (!p.waitForStarted(10000))
        throw ReadError{QStringLiteral("无法启动读表程序：%1").arg(p.errorString())};
    // Whatever ends the reading early, the reader does not outlive it.
    auto stopReader = qScopeGuard([&p] {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    });

    QVector<QVariantList> out;
    bool headerSeen = false;
    qint64 received = 0;
    auto take = [&](const QByteArray &line) {
        received += line.size();
        QJsonParseError err;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &err);
        if (err.error != QJsonParseError::NoError)
            throw garbled();
        if (!headerSeen) {
            // {"sheet":…,"rows":R,"columns":[C|null,…]}
            const QJsonObject head = doc.object();
            const QJsonValue rows = head.value(QStringLiteral("rows"));
            const QJsonArray columns = head.value(QStringLiteral("columns")).toArray();
            if (!rows.isDouble() || columns.size() != headings.size())
                throw garbled();
            headerSeen = true;
            if (rows.toInt() <= 0)
                throw ReadError{QStringLiteral("工作表Sheet1是空的")};
            for (int i = 0; i < headings.size(); ++i) {
                if (columns.at(i).toInt() <= 0)
                    throw ReadError{QStringLiteral("第1行缺少列标题“%1”").arg(headings.at(i).text)};
            }
            return;
        }
        // [row, cell, …]: the sheet's row number, then a cell per heading.
        const QJsonArray a = doc.array();
        if (!doc.isArray() || a.size() != headings.size() + 1 || a.at(0).toInt() <= 1)
            throw garbled();
        const int row = a.at(0).toInt();
        QVector<Cell> cells;
        bool blank = true;
        for (int i = 0; i < headings.size(); ++i) {
            cells << cellOf(a.at(i + 1));
            blank = blank && cells.last().isBlank();
        }
        // The template's example row shows the formats and goes no further.
        if (blank || (cells.constFirst().kind == Cell::Text && cells.constFirst().text.startsWith(exampleMark())))
            return;
        QVariantList values;
        for (int i = 0; i < headings.size(); ++i)
            values << valueFor(cells.at(i), headings.at(i), row);
        out << values;
    };

    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const bool more = p.waitForReadyRead(100);
        while (p.canReadLine())
            take(p.readLine());
        if (received + p.bytesAvailable() > ReaderOutputBytes || clock.elapsed() > ReaderSeconds * 1000)
            throw unreadable();
        if (progress)
            progress(int(out.size()));
        if (!more && p.state() == QProcess::NotRunning)
            break;
    }
    p.waitForFinished();
    // A reader that stopped at a bound or on damage may leave its last line cut short.
    if (p.exitStatus() != QProcess::NormalExit)
        throw unreadable(); // crashed, or stopped at its limits
    if (p.exitCode() == 3)
        throw ReadError{QStringLiteral("无法读取Excel文件：%1")
                            .arg(QString::fromUtf8(p.readAllStandardError()).trimmed().left(200)),
                        QStringLiteral("文件里没有名为“Sheet1”的工作表，或文件设有密码")};
    if (p.exitCode() != 0)
        throw unreadable();
    while (p.canReadLine())
        take(p.readLine());
    if (p.bytesAvailable() > 0 || !headerSeen)
        throw garbled();
    return out;
}

// Opens the list on all rows of the table; for gifts, walks it for the totals.
void reopenList(const QString &mode, Result &r)
{
    Dataset *ds = listDatasetOf(mode);
    if (!ds)
        return;
    struct Frozen
    {
        Dataset *ds;
        explicit Frozen(Dataset *d) : ds(d) { ds->disableControls(); }
        ~Frozen() { ds->enableControls(); }
    } frozen(ds);
    ds->close();
    ds->sqlClear();
    ds->sqlAdd(QStringLiteral("select * from ") + tableOf(mode));
    ds->open();
    r.count = ds->recordCount();
    if (mode == QLatin1String("zp")) {
        r.sumSl = Money();
        r.sumJe = Money();
        for (ds->first(); !ds->eof(); ds->next()) {
            r.sumSl += ds->fieldByName(QStringLiteral("sl")).asMoney();
            r.sumJe += ds->fieldByName(QStringLiteral("je")).asMoney();
        }
        ds->first();
    }
}

} // namespace

QString tooLargeOrDamaged()
{
    return QStringLiteral("文件过大或已损坏！");
}

QString exampleMark()
{
    return QStringLiteral("【示例】");
}

QStringList modes()
{
    QStringList out;
    for (const ModeDef &m : kModes)
        out << QString::fromLatin1(m.mode);
    return out;
}

bool isMode(const QString &mode)
{
    return find(mode) != nullptr;
}

QString tableOf(const QString &mode)
{
    return isMode(mode) ? mode : QString();
}

QList<Heading> headingsOf(const QString &mode)
{
    QList<Heading> out;
    const ModeDef *m = find(mode);
    if (!m)
        return out;
    for (const QString &pair : QString::fromUtf8(m->headings).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        Heading h;
        h.text = pair.section(QLatin1Char('='), 0, 0);
        const QStringList code = pair.section(QLatin1Char('='), 1).split(QLatin1Char(':'));
        h.column = code.constFirst();
        for (const QString &flag : code.mid(1)) {
            if (flag == QLatin1String("n"))
                h.number = true;
            else if (flag == QLatin1String("r"))
                h.required = true;
            else if (flag == QLatin1String("b"))
                h.date = Heading::Date::Compact;
            else if (flag == QLatin1String("d"))
                h.date = Heading::Date::Dashed;
            else if (flag.startsWith(QLatin1Char('m')))
                h.maxLength = flag.mid(1).toInt();
        }
        out << h;
    }
    return out;
}

QString titleOf(const QString &mode)
{
    const ModeDef *m = find(mode);
    return m ? QString::fromUtf8(m->title) : QString();
}

QString templateFileName(const QString &mode)
{
    const ModeDef *m = find(mode);
    return m ? QString::fromUtf8(m->templateFile) : QString();
}

QString templateFolderName()
{
    return QStringLiteral("数据导入模版");
}

QString templatePath(const QString &programFolder, const QString &mode)
{
    if (!isMode(mode))
        return {};
    return QDir(QDir(programFolder).filePath(templateFolderName())).filePath(templateFileName(mode));
}

Dataset *listDatasetOf(const QString &mode)
{
    if (!DM1)
        return nullptr;
    if (mode == QLatin1String("sp"))
        return DM1->AQsp1;
    if (mode == QLatin1String("ghs"))
        return DM1->AQghs1;
    if (mode == QLatin1String("kh"))
        return DM1->AQkh1;
    if (mode == QLatin1String("zp"))
        return DM1->AQzp1;
    return nullptr;
}

Result importSheet(const QString &mode, const QString &sourcePath, const Progress &progress)
{
    Result r;
    const QList<Heading> headings = headingsOf(mode);
    if (headings.isEmpty() || !DM1) {
        r.error = QStringLiteral("未知的导入方式：%1").arg(mode);
        return r;
    }
    const QString table = tableOf(mode);
    if (Dataset *ds = listDatasetOf(mode))
        ds->close();

    try {
        const QVector<QVariantList> rows = readRows(sourcePath, headings, progress);

        QStringList cols;
        QStringList marks;
        for (int i = 0; i < headings.size(); ++i) {
            cols << headings.at(i).column;
            marks << QStringLiteral(":v%1").arg(i);
        }
        // Goods, members and gifts get the pinyin code of their names, as their editors make it.
        const int nameIndex = mode == QLatin1String("kh") ? int(cols.indexOf(QStringLiteral("mc")))
                              : mode == QLatin1String("sp") || mode == QLatin1String("zp")
                                  ? int(cols.indexOf(QStringLiteral("ppgg")))
                                  : -1;
        if (nameIndex >= 0) {
            cols << QStringLiteral("pym");
            marks << QStringLiteral(":pym");
        }
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        const QString key = keyColumn(mode);
        const int keyIndex = key.isEmpty() ? -1 : int(cols.indexOf(key));
        const QString exists = QStringLiteral("SELECT count(*) FROM %1 WHERE %2=:k").arg(table, key);

        Connection &db = *DM1->ADOC1;
        Transaction t(db);
        // Goods bring their categories: one the category list lacks is added with them.
        const int categoryIndex = mode == QLatin1String("sp") ? int(cols.indexOf(QStringLiteral("lb"))) : -1;
        QStringList categories;
        for (const QVariantList &values : rows) {
            if (keyIndex >= 0) {
                // A name or card already in the table, also from an earlier row of this
                // sheet, is passed over; so is a row without one, which no check can place.
                const QString k = values.at(keyIndex).toString();
                if (k.isEmpty() || db.execute(exists, {{QStringLiteral("k"), k}}).value(0, 0).toInt() > 0) {
                    ++r.skipped;
                    continue;
                }
            }
            Params p;
            for (int i = 0; i < values.size(); ++i)
                p.insert(QStringLiteral("v%1").arg(i), values.at(i));
            if (nameIndex >= 0)
                p.insert(QStringLiteral("pym"), Pinyin::initials(values.at(nameIndex).toString()));
            db.exec(insert, p);
            ++r.inserted;
            if (categoryIndex >= 0) {
                const QString lb = values.at(categoryIndex).toString().trimmed();
                if (!lb.isEmpty() && !categories.contains(lb))
                    categories << lb;
            }
        }
        for (const QString &lb : std::as_const(categories)) {
            const Params p{{QStringLiteral("lb"), lb}};
            if (db.execute(QStringLiteral("SELECT id FROM lb WHERE lb=:lb"), p).isEmpty())
                db.exec(QStringLiteral("INSERT INTO lb (lb) VALUES (:lb)"), p);
        }
        t.commit();
        r.ok = true;
        // Open category trees and the category list show the new ones.
        if (!categories.isEmpty()) {
            DM1->AQlb1->close();
            DM1->AQlb1->open();
        }
    } catch (const ReadError &e) {
        r.error = e.message;
        r.detail = e.detail.isEmpty() ? e.message : e.detail;
    } catch (const DbError &e) {
        r.error = e.message();
    } catch (const std::exception &e) {
        r.error = QString::fromUtf8(e.what());
    }
    if (!r.ok) {
        r.inserted = 0;
        r.skipped = 0;
    }
    reopenList(mode, r);
    return r;
}

} // namespace XlsImport
