// Schema: table layout, indexes, built-in rows and upgrades.
#include "store/schema.h"

#include "store/connection.h"
#include "store/money.h"
#include "store/pinyin.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QUuid>
#include <string_view>

namespace {

struct TableDef
{
    const char *name;
    // Column codes after id; a code ending in ":n" is a number, the rest are text.
    const char *columns;
};

// Master data and settings first, then documents, ledgers and statistics results.
const TableDef kTables[] = {
    {"sp", "lb txm ppgg dw jj:n xj:n kcsl:n kcjg:n kcje:n slt:n jet:n jfjs:n ms bz ztbj czbj cmdm pym hyj:n pfj:n bzq:n"},
    {"lb", "lb"},
    {"dw", "dw"},
    {"ghs", "mc lxr lxdh lxcz lxdz yb yhmc yhzh bz"},
    {"kh", "bm mc xb dj zk:n zjf:n zxf:n zj yb csrq lxdh lxdz bz kkrq ztbj pym"},
    {"dj", "dj zk:n jgfs"},
    {"yg", "xm xb zw bm dh dz jbgz:n sfz bz"},
    {"zp", "txm ppgg dw sl:n jg:n je:n jfjs:n pym"},
    {"rklx", "lx"},
    {"cklx", "lx"},
    {"szxm", "lb xm"},
    {"danwei", "mczc mcdy lxr dh cz dz bz1 bz2 dybz1 dybz2 dybz3 dybz4 dy xpdk xpdl xpbtl:n xpkd:n escpos qxbj dyj "
               "kcyz:n hbsp cmqz cmgs cmdw cmdk cmbtl:n zdbf bfjg:n bfml2 bfbl bfcg bfsb jbyz:n gxlx gxdk gxbtl:n "
               "gxhy gxpm:n gqts:n gqtx"},
    {"yhsz", "yhmc yhmm"},
    {"quanxian", "yh qx"},
    {"cgfx", "shbj rq txm ppgg dw sl:n jg:n je:n ghs jsr bz scrq bzq:n dqrq"},
    {"rkfx", "shbj rq txm ppgg dw sl:n jg:n je:n lx jsr bz scrq bzq:n dqrq"},
    {"ckfx", "shbj rq txm ppgg dw sl:n jg:n je:n lx jsr bz"},
    {"xsglz", "shbj dh rq hybm hymc hjsl:n hjje:n bcjf:n jsr zhidan kdrq bz zffs zfxj:n zfwx:n zfzfb:n zfyhk:n zfqt:n"},
    {"xsglc",
     "dh bj txm ppgg dw zkbj sl:n yjg:n zk:n jg:n je:n jfjs:n bcjf:n cbjg:n cbje:n maoli:n skj:n cxid:n cxmc sgj"},
    {"xsfx", "dh rq txm ppgg dw sl:n jg:n je:n cbjg:n cbje:n maoli:n hybm hymc jsr bz cxid:n cxmc"},
    {"duihuan", "shbj rq txm ppgg dw sl:n jfjs:n bcjf:n hybm hymc jsr bz"},
    {"yffx", "dh kdrq rq ghs qk:n jsr bz"},
    {"ysfx", "dh kdrq rq hybm hymc qk:n jsr bz"},
    {"fkfx", "shbj rq dh ghs je:n jsr bz"},
    {"skfx", "shbj rq dh hybm hymc je:n jsr bz"},
    {"szfx", "rq lb xm se:n ze:n jsr bz"},
    {"cgtj1", "fenzu txm ppgg dw zsl:n zje:n"},
    {"xstj1", "fenzu txm ppgg dw zsl:n zje:n zcb:n zmaoli:n"},
    {"xstj2", "yuangong sltc:n jetc:n ztc:n"},
    // Promotions: the header (name, period, weekdays "1"–"7", hours, member levels, state,
    // kind and its figures) and its rows (goods or a category it covers, or a quantity tier).
    {"cx", "mc qsrq jzrq xq kssj jssj djfw ztbj lx fs sz1:n sz2:n bz"},
    {"cxmx", "cxid:n mxlx txm ppgg lb sl:n jg:n"},
    // The owner's log: when, who, at which till, what kind of act, on which slip or goods,
    // what (old and new, or goods, quantity and amount) and the amount it concerns.
    {"czrz", "sj czy skj:n lx dh txm nr je:n"},
    // Shifts: operator and till, start and end, state (当班/已交班), the float, per payment
    // method what the sales say the drawer holds (yq) and what was counted (ss), the counted
    // notes and coins, the difference, the slips, returns, held slips carried over, the log's
    // events and who allowed a difference beyond the threshold.
    {"jb", "czy skj:n kssj jssj zt byj:n xjyq:n xjss:n wxyq:n wxss:n zfbyq:n zfbss:n yhkyq:n yhkss:n qtyq:n qtss:n "
           "mz cy:n bs:n thbs:n gdbs:n rzs:n shr bz"},
    // Stocktakes: the document (number, date, the categories counted or all, state
    // 盘点中/已审核, who, started, posted) and its lines (goods, book quantity when counted,
    // counted quantity, difference, unit cost and the difference's value, when counted,
    // 已盘/未盘).
    {"pd", "dh rq lbfw zt czy kssj shsj shr bz"},
    {"pdmx", "dh txm ppgg dw lb zmsl:n pdsl:n cysl:n cbjg:n cyje:n pdsj bj"},
    // The customer display's pictures: the shop's payment codes and the idle pictures
    // (kind, name, the picture's bytes in base64).
    {"gxtp", "lx mc nr"},
};

// Tables a later layout added, with that layout: an older file lacks them until upgraded.
struct AddedTable
{
    int version;
    const char *name;
};
const AddedTable kAddedTables[] = {{10, "cx"}, {10, "cxmx"}, {11, "czrz"}, {11, "jb"}, {11, "gxtp"}, {11, "pd"}, {11, "pdmx"}};

// Columns a later layout added to a table, with the layout that added them; an older file
// lacks them until it is upgraded.
struct AddedColumn
{
    int version;
    const char *table;
    const char *column;
};
const AddedColumn kAdded[] = {
    {3, "danwei", "xpdk"},   {3, "danwei", "xpdl"},    {3, "danwei", "xpbtl:n"}, {3, "danwei", "xpkd:n"},
    {3, "danwei", "escpos"}, {3, "danwei", "qxbj"},    {3, "danwei", "dyj"},     {4, "xsglz", "zffs"},
    {4, "xsglz", "zfxj:n"},  {4, "xsglz", "zfwx:n"},   {4, "xsglz", "zfzfb:n"},  {4, "xsglz", "zfyhk:n"},
    {4, "xsglz", "zfqt:n"},  {5, "danwei", "kcyz:n"},  {6, "xsglc", "skj:n"},    {7, "danwei", "hbsp"},
    {8, "sp", "czbj"},       {8, "sp", "cmdm"},        {8, "sp", "pym"},         {8, "kh", "pym"},
    {8, "zp", "pym"},        {8, "danwei", "cmqz"},    {8, "danwei", "cmgs"},    {8, "danwei", "cmdw"},
    {8, "danwei", "cmdk"},   {8, "danwei", "cmbtl:n"}, {9, "danwei", "zdbf"},    {9, "danwei", "bfjg:n"},
    {9, "danwei", "bfml2"},  {9, "danwei", "bfbl"},    {9, "danwei", "bfcg"},    {9, "danwei", "bfsb"},
    {10, "sp", "hyj:n"},     {10, "sp", "pfj:n"},      {10, "dj", "jgfs"},       {10, "xsglc", "cxid:n"},
    {10, "xsglc", "cxmc"},   {10, "xsglc", "sgj"},     {10, "xsfx", "cxid:n"},   {10, "xsfx", "cxmc"},
    {11, "danwei", "jbyz:n"}, {11, "danwei", "gxlx"},  {11, "danwei", "gxdk"},   {11, "danwei", "gxbtl:n"},
    {11, "danwei", "gxhy"},  {11, "danwei", "gxpm:n"},  {11, "danwei", "gqts:n"}, {11, "danwei", "gqtx"},
    {11, "sp", "bzq:n"},     {11, "cgfx", "scrq"},     {11, "cgfx", "bzq:n"},    {11, "cgfx", "dqrq"},
    {11, "rkfx", "scrq"},    {11, "rkfx", "bzq:n"},    {11, "rkfx", "dqrq"},
};

// The receipt printer's settings of a new shop row, and of one upgraded to layout 3: the
// 58 mm paper of the text receipt, ESC/POS on, the drawer left shut.
const QString kReceiptDefaults = QStringLiteral("xpkd=58, escpos='是', qxbj='不开钱箱'");
// A new shop row, and one upgraded to layout 11: a shift's difference of up to 10 元 closes
// without the administrator; no customer display, at 9600 baud when one is chosen; goods
// expiring within 7 days are listed, and the till does not warn.
const QString kShiftDisplayDefaults = QStringLiteral("jbyz=10, gxlx='无', gxbtl=9600, gqts=7, gqtx='否'");

// Columns that rows are looked up, filtered or numbered by.
const char *const kIndexes[][2] = {
    {"sp", "txm"},         {"sp", "ppgg,txm,dw"}, {"sp", "lb"},          {"lb", "lb"},      {"dw", "dw"},
    {"ghs", "mc"},         {"kh", "bm"},          {"dj", "dj"},          {"yg", "xm"},      {"zp", "txm"},
    {"zp", "ppgg,txm,dw"}, {"yhsz", "yhmc"},      {"quanxian", "yh,qx"}, {"cgfx", "rq"},    {"rkfx", "rq"},
    {"ckfx", "rq"},        {"xsglz", "dh"},       {"xsglz", "kdrq"},     {"xsglz", "rq"},   {"xsglc", "dh,bj"},
    {"xsglc", "bj"},       {"xsfx", "rq"},        {"xsfx", "dh"},        {"duihuan", "rq"}, {"yffx", "dh"},
    {"yffx", "kdrq"},      {"yffx", "rq"},        {"ysfx", "dh"},        {"ysfx", "kdrq"},  {"ysfx", "rq"},
    {"fkfx", "rq"},        {"fkfx", "dh"},        {"skfx", "rq"},        {"skfx", "dh"},    {"szfx", "rq"},
    {"rklx", "lx"},        {"cklx", "lx"},        {"szxm", "lb,xm"},     {"sp", "cmdm"},    {"sp", "pym"},
    {"kh", "pym"},         {"zp", "pym"},         {"cx", "jzrq"},        {"cxmx", "cxid"},  {"xsfx", "cxid"},
    {"czrz", "sj"},        {"jb", "skj,zt"},      {"jb", "kssj"},        {"gxtp", "lx"},    {"pd", "dh"},
    {"pdmx", "dh,txm"},    {"cgfx", "txm"},       {"rkfx", "txm"},
};

// Indexes on what the dashboard looks up: goods by their stock (an empty one is none), members
// by the month and day of their birthday (the last four characters of csrq). A query names
// the very expression to use one.
const char *const kExpressionIndexes[][3] = {
    {"ix_sp_kcsl0", "sp", "coalesce(kcsl,0)"},
    {"ix_kh_srsr", "kh", "substr(csrq,length(csrq)-3)"},
};

void createExpressionIndexes(Connection &c, bool ifMissing)
{
    for (const auto &ix : kExpressionIndexes)
        c.exec(QStringLiteral("CREATE INDEX %1%2 ON %3 ((%4))")
                   .arg(ifMissing ? QStringLiteral("IF NOT EXISTS ") : QString(), QLatin1String(ix[0]),
                        QLatin1String(ix[1]), QLatin1String(ix[2])));
}

// Numbers are doubles in the file and exact decimals on a server; text compares without
// regard to letter case on both.
QString columnDdl(const Connection &c, const QString &col)
{
    const bool server = c.engine() == Engine::PostgreSQL;
    if (col.endsWith(QLatin1String(":n")))
        return col.chopped(2) +
               (server ? QStringLiteral(" numeric(19,4) DEFAULT 0") : QStringLiteral(" REAL DEFAULT 0"));
    return col + (server ? QStringLiteral(" citext") : QStringLiteral(" TEXT COLLATE NOCASE"));
}

// Adds the columns that layout `version` brought to an older file.
void addColumns(Connection &c, int version)
{
    for (const AddedColumn &a : kAdded) {
        if (a.version == version)
            c.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                       .arg(QLatin1String(a.table), columnDdl(c, QLatin1String(a.column))));
    }
}

void createTable(Connection &c, const TableDef &td)
{
    const bool server = c.engine() == Engine::PostgreSQL;
    QStringList cols{server ? QStringLiteral("id bigserial PRIMARY KEY")
                            : QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT")};
    for (const QString &col : QString::fromLatin1(td.columns).split(QLatin1Char(' ')))
        cols << columnDdl(c, col);
    c.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1String(td.name), cols.join(QStringLiteral(", "))));
}

// Asked of the catalogue: the connection's layout cache would keep a missing table's answer.
bool tableExists(Connection &c, const QString &table)
{
    return !c.execute(c.engine() == Engine::PostgreSQL
                          ? QStringLiteral("SELECT 1 FROM information_schema.tables WHERE "
                                           "table_schema=current_schema() AND table_name=:t")
                          : QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=:t"),
                      {{QStringLiteral("t"), table}})
                .isEmpty();
}

int addedIn(const QString &table)
{
    for (const AddedTable &a : kAddedTables) {
        if (table == QLatin1String(a.name))
            return a.version;
    }
    return 0;
}

// `ifMissing` for an index an upgrade adds to a table an older copy may already have it on.
void createIndex(Connection &c, const char *table, const char *columns, bool ifMissing = false)
{
    const QString cols = QLatin1String(columns);
    const QString name =
        QStringLiteral("ix_%1_%2").arg(QLatin1String(table), QString(cols).replace(QLatin1Char(','), QLatin1Char('_')));
    c.exec(QStringLiteral("CREATE INDEX %1%2 ON %3 (%4)")
               .arg(ifMissing ? QStringLiteral("IF NOT EXISTS ") : QString(), name, QLatin1String(table), cols));
}

} // namespace

namespace Schema {

QStringList permissionNames()
{
    return {QStringLiteral("系统设置"), QStringLiteral("基本资料"), QStringLiteral("会员管理"),
            QStringLiteral("采购管理"), QStringLiteral("销售管理"), QStringLiteral("其他出入库"),
            QStringLiteral("财务管理"), QStringLiteral("库存归零"), QStringLiteral("显示库存价格")};
}

QStringList tableNames()
{
    QStringList out;
    for (const TableDef &t : kTables)
        out << QString::fromLatin1(t.name);
    return out;
}

QStringList tableNames(int version)
{
    QStringList out;
    for (const TableDef &t : kTables) {
        if (addedIn(QString::fromLatin1(t.name)) <= version)
            out << QString::fromLatin1(t.name);
    }
    return out;
}

QStringList columnNames(const QString &table, int version)
{
    if (addedIn(table) > version)
        return {};
    QStringList out = columnNames(table);
    for (const AddedColumn &a : kAdded) {
        if (a.version > version && table == QLatin1String(a.table)) {
            QString col = QLatin1String(a.column);
            out.removeAll(col.endsWith(QLatin1String(":n")) ? col.chopped(2) : col);
        }
    }
    return out;
}

QStringList columnNames(const QString &table)
{
    for (const TableDef &t : kTables) {
        if (table == QLatin1String(t.name)) {
            QStringList out{QStringLiteral("id")};
            for (const QString &c : QString::fromLatin1(t.columns).split(QLatin1Char(' ')))
                out << (c.endsWith(QLatin1String(":n")) ? c.chopped(2) : c);
            return out;
        }
    }
    return {};
}

void create(Connection &c)
{
    Transaction t(c);
    const bool server = c.engine() == Engine::PostgreSQL;
    if (server)
        c.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
    for (const TableDef &td : kTables)
        createTable(c, td);
    for (const auto &ix : kIndexes)
        createIndex(c, ix[0], ix[1]);
    createExpressionIndexes(c, false);
    ensureBuiltInRows(c);
    c.setLayoutVersion(Version);
    t.commit();
}

void ensureBuiltInRows(Connection &c)
{
    Transaction t(c);
    const QString walkIn = WalkIn;
    if (c.execute(QStringLiteral("SELECT id FROM kh WHERE bm='0'")).isEmpty())
        c.exec(QStringLiteral("INSERT INTO kh (bm,mc,dj,zk,zjf,zxf,ztbj) VALUES ('0',:mc,:dj,1,0,0,'可用')"),
               {{QStringLiteral("mc"), walkIn}, {QStringLiteral("dj"), walkIn}});
    if (c.execute(QStringLiteral("SELECT id FROM dj WHERE dj=:dj"), {{QStringLiteral("dj"), walkIn}}).isEmpty())
        c.exec(QStringLiteral("INSERT INTO dj (dj,zk) VALUES (:dj,1)"), {{QStringLiteral("dj"), walkIn}});
    if (c.execute(QStringLiteral("SELECT id FROM yhsz WHERE yhmc=:n"), {{QStringLiteral("n"), Admin}}).isEmpty())
        c.exec(QStringLiteral("INSERT INTO yhsz (yhmc,yhmm) VALUES (:n,:p)"),
               {{QStringLiteral("n"), Admin}, {QStringLiteral("p"), DefaultAdminPassword}});
    for (const QString &qx : permissionNames()) {
        const Params p{{QStringLiteral("yh"), Admin}, {QStringLiteral("qx"), qx}};
        if (c.execute(QStringLiteral("SELECT id FROM quanxian WHERE yh=:yh AND qx=:qx"), p).isEmpty())
            c.exec(QStringLiteral("INSERT INTO quanxian (yh,qx) VALUES (:yh,:qx)"), p);
    }
    if (c.execute(QStringLiteral("SELECT id FROM danwei")).isEmpty()) {
        c.exec(QStringLiteral("INSERT INTO danwei (dy) VALUES ('不打印')"));
        c.exec(QStringLiteral("UPDATE danwei SET %1").arg(kReceiptDefaults));
        c.exec(QStringLiteral("UPDATE danwei SET %1").arg(kShiftDisplayDefaults));
    }
    t.commit();
}

void upgrade(Connection &c)
{
    const int version = c.layoutVersion();
    if (version == Version)
        return;
    if (version > Version)
        throw DbError(QStringLiteral("数据库文件来自更新的版本（%1）").arg(version), DbError::Reason::NewerLayout);
    if (version <= 0)
        throw DbError(c.engine() == Engine::PostgreSQL
                          ? QStringLiteral("数据库 %1 中还没有本软件的数据表，请先用 kestrelo-newdb 建立")
                                .arg(c.server().database)
                          : QStringLiteral("不是本软件的数据库文件"),
                      DbError::Reason::Damaged);
    // Each step is one transaction: the file is at one version or the next, never between.
    if (version < 2) {
        Transaction t(c);
        for (const TableDef &td : kTables) {
            const QString table = QLatin1String(td.name);
            for (const QString &col : QString::fromLatin1(td.columns).split(QLatin1Char(' '))) {
                // Text columns of that layout; later ones are added after.
                if (!col.endsWith(QLatin1String(":n")) && columnNames(table, 2).contains(col))
                    c.exec(QStringLiteral("UPDATE %1 SET %2=NULL WHERE %2=''").arg(table, col));
            }
        }
        c.setLayoutVersion(2);
        t.commit();
    }
    if (version < 3) {
        Transaction t(c);
        addColumns(c, 3);
        c.exec(QStringLiteral("UPDATE danwei SET %1").arg(kReceiptDefaults));
        c.setLayoutVersion(3);
        t.commit();
    }
    if (version < 4) {
        Transaction t(c);
        addColumns(c, 4);
        // Slips from before were paid in cash: what a posted slip took is its amount due
        // less what the customer was left owing on it.
        c.exec(QStringLiteral("UPDATE xsglz SET zffs='现金'"));
        QHash<QString, Money> owed;
        const RowSet debts =
            c.execute(QStringLiteral("SELECT dh,sum(qk) FROM ysfx WHERE bz='销售欠款' AND dh IS NOT NULL GROUP BY dh"));
        for (const auto &r : debts.rows)
            owed.insert(r.at(0).toString(), Money::fromVariant(r.at(1)));
        const RowSet posted = c.execute(QStringLiteral("SELECT id,dh,hjje FROM xsglz WHERE shbj='已审核'"));
        for (const auto &r : posted.rows) {
            const Money due = Money::fromVariant(r.at(2)).roundedHalfAway(1);
            c.exec(QStringLiteral("UPDATE xsglz SET zfxj=:xj WHERE id=:id"),
                   {{QStringLiteral("xj"), QVariant::fromValue(due - owed.value(r.at(1).toString()))},
                    {QStringLiteral("id"), r.at(0)}});
        }
        c.setLayoutVersion(4);
        t.commit();
    }
    if (version < 5) {
        // The low-stock threshold of the dashboard; 0 lists the goods that have run out.
        Transaction t(c);
        addColumns(c, 5);
        c.setLayoutVersion(5);
        t.commit();
    }
    if (version < 6) {
        // Which till rang up an unsaved slip line; every line of a file is the one till's (0).
        Transaction t(c);
        addColumns(c, 6);
        c.setLayoutVersion(6);
        t.commit();
    }
    if (version < 7) {
        // Whether a repeated scan adds to the last line; off (empty) keeps one line per scan.
        Transaction t(c);
        addColumns(c, 7);
        c.setLayoutVersion(7);
        t.commit();
    }
    if (version < 8) {
        // Weighed goods and their scale item codes, the shop's scale barcode rules and scale,
        // and the pinyin initials goods, members and gifts are found by.
        Transaction t(c);
        addColumns(c, 8);
        for (const char *table : {"sp", "kh", "zp"})
            createIndex(c, table, "pym");
        createIndex(c, "sp", "cmdm");
        // Rows from before get the initials of their names, as an editor would make them.
        for (const auto &[table, name] : {std::pair{"sp", "ppgg"}, {"kh", "mc"}, {"zp", "ppgg"}}) {
            const RowSet rows =
                c.execute(QStringLiteral("SELECT id,%1 FROM %2").arg(QLatin1String(name), QLatin1String(table)));
            for (const auto &r : rows.rows)
                c.exec(
                    QStringLiteral("UPDATE %1 SET pym=:pym WHERE id=:id").arg(QLatin1String(table)),
                    {{QStringLiteral("pym"), Pinyin::initials(r.at(1).toString())}, {QStringLiteral("id"), r.at(0)}});
        }
        c.setLayoutVersion(8);
        t.commit();
    }
    if (version < 9) {
        // Automatic backups: on or off (empty is on), every how many hours while open (0:
        // only at the first start of a day and at quit), a second folder, how many daily,
        // weekly and monthly copies to keep, and the last success and failure.
        Transaction t(c);
        addColumns(c, 9);
        c.setLayoutVersion(9);
        t.commit();
    }
    if (version < 10) {
        // Promotions, the goods' member and wholesale prices, the price a member level sells
        // at, and on slip lines and sales details the promotion that priced them (none on
        // anything sold before). A table a copy already holds is kept as it is.
        Transaction t(c);
        for (const TableDef &td : kTables) {
            if (addedIn(QString::fromLatin1(td.name)) != 10 || tableExists(c, QString::fromLatin1(td.name)))
                continue;
            createTable(c, td);
            createIndex(c, td.name, td.name == std::string_view("cx") ? "jzrq" : "cxid");
        }
        addColumns(c, 10);
        createIndex(c, "xsfx", "cxid");
        c.setLayoutVersion(10);
        t.commit();
    }
    if (version < 11) {
        // The owner's log, the shifts, the customer display's pictures, stocktakes; the shift
        // threshold, the customer display and the expiry warning in the shop row; expiry on
        // purchase and other stock-in lines and a shelf life on goods (none on any row yet).
        // A table a copy already holds is kept.
        Transaction t(c);
        QSet<QString> created;
        for (const TableDef &td : kTables) {
            if (addedIn(QString::fromLatin1(td.name)) != 11 || tableExists(c, QString::fromLatin1(td.name)))
                continue;
            createTable(c, td);
            created << QString::fromLatin1(td.name);
        }
        for (const auto &ix : kIndexes) {
            if (created.contains(QString::fromLatin1(ix[0])))
                createIndex(c, ix[0], ix[1]);
        }
        addColumns(c, 11);
        // Expiry reads the stock-ins of a goods.
        createIndex(c, "cgfx", "txm", true);
        createIndex(c, "rkfx", "txm", true);
        // The dashboard's low stock and birthdays.
        createExpressionIndexes(c, true);
        c.exec(QStringLiteral("UPDATE danwei SET %1").arg(kShiftDisplayDefaults));
        c.setLayoutVersion(11);
        t.commit();
    }
}

bool createDatabase(const QString &path, QString *error)
{
    if (QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("数据库文件已存在，不会覆盖：%1").arg(path);
        return false;
    }
    // Build beside the target and rename at the end, so no half-made file is left there.
    const QString temp = path + QStringLiteral(".new-") + QUuid::createUuid().toString(QUuid::Id128);
    try {
        {
            QFile f(temp);
            if (!f.open(QIODevice::WriteOnly))
                throw DbError(f.errorString());
        }
        Connection c(QStringLiteral("schema-create-") + QUuid::createUuid().toString(QUuid::Id128));
        c.setDatabaseFile(temp);
        c.connect();
        create(c);
        c.disconnect();
    } catch (const DbError &e) {
        QFile::remove(temp);
        if (error)
            *error = e.message();
        return false;
    }
    if (QFileInfo::exists(path) || !QFile::rename(temp, path)) {
        QFile::remove(temp);
        if (error)
            *error = QStringLiteral("不能写入数据库文件：%1").arg(path);
        return false;
    }
    return true;
}

bool createOnServer(const ServerSettings &server, QString *error)
{
    try {
        Connection c(QStringLiteral("schema-create-") + QUuid::createUuid().toString(QUuid::Id128));
        c.setServer(server);
        c.connect();
        if (c.layoutVersion() > 0 || !c.execute(QStringLiteral("SELECT 1 FROM information_schema.tables WHERE "
                                                               "table_schema=current_schema() AND table_name='sp'"))
                                          .isEmpty()) {
            if (error)
                *error = QStringLiteral("数据库 %1 中已有本软件的数据表，不会覆盖").arg(server.database);
            return false;
        }
        create(c);
        c.disconnect();
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
        return false;
    }
    return true;
}

} // namespace Schema
