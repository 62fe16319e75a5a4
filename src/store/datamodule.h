// TDM1, DmTransaction
// Data module: the one connection ADOC1 to the database file in the program's folder and
// the thirty shared datasets every screen reads and writes through.
#pragma once

#include "store/connection.h"
#include "store/dataset.h"
#include "store/dblock.h"

#include <QObject>
#include <QPointer>
#include <QSet>

class TDM1 : public QObject
{
    Q_OBJECT
public:
    // `folder` is the program's folder; the database is its file "XKRData1.mdb".
    explicit TDM1(const QString &folder, QObject *parent = nullptr);
    ~TDM1() override;

    static QString databaseFileName() { return QStringLiteral("XKRData1.mdb"); }
    QString folder() const { return m_folder; }
    QString databasePath() const;

    // Takes the file's lock (once; it is held until the data module goes), disconnects,
    // connects to the file, upgrades an older layout and opens ATdanwei1; datasets the
    // disconnect closed open again. Throws DbLockedError when another program holds the file
    // and DbError when the file is missing or unusable; in both cases the file is untouched.
    void start();
    // What the shop owner reads when the database file cannot be used at start-up: a missing
    // file, one that cannot be written, is locked, damaged or of a newer version, each with
    // what to do.
    QString startFailureText(const DbError &e) const;
    // Works on a PostgreSQL server instead of the file; start() then connects there (the
    // server itself keeps tills from getting in each other's way, so there is no file lock).
    void setServer(const ServerSettings &server)
    {
        m_server = server;
        m_onServer = true;
    }
    bool onServer() const { return m_onServer; }

    // Start-up after a crash: sales slip lines that were never saved are dropped and deletion
    // marks are undone, in one transaction. Only the program that owns the lock may call it,
    // before any slip window opens. On a server only the lines of tills no longer connected
    // go: the others are still being rung up.
    void recoverUnsavedLines();

    // The number this program's unsaved slip lines carry (xsglc.skj): 0 on the file, which
    // one program holds; on a server a number no other connected till holds.
    qint64 till() const { return m_till; }
    // A held slip reopened on this till: false when another till has it open. The file has
    // one till, so it is always this one's. Released when the slip leaves the window.
    bool claimHeldSlip(qint64 headerId);
    void releaseHeldSlip(qint64 headerId);

    // All datasets, for walking them (closing, tests).
    QList<Dataset *> datasets() const { return m_all; }
    Dataset *dataset(const QString &name) const;

    Connection *ADOC1;
    Dataset *AQsp1;       // sp
    Dataset *AQkcfx1;     // sp
    Dataset *AQlb1;       // lb
    Dataset *AQdw1;       // dw
    Dataset *AQghs1;      // ghs
    Dataset *AQkh1;       // kh
    Dataset *AQdj1;       // dj
    Dataset *AQyg1;       // yg
    Dataset *AQzp1;       // zp
    Dataset *AQrklx1;     // rklx
    Dataset *AQcklx1;     // cklx
    Dataset *AQszxm1;     // szxm
    Dataset *AQyhsz1;     // yhsz
    Dataset *AQquanxian1; // quanxian
    Dataset *AQcgfx1;     // cgfx
    Dataset *AQrkfx1;     // rkfx
    Dataset *AQckfx1;     // ckfx
    Dataset *AQxsz1;      // xsglz
    Dataset *AQxsc1;      // xsglc
    Dataset *AQxsfx1;     // xsfx
    Dataset *AQduihuan1;  // duihuan
    Dataset *AQyffx1;     // yffx
    Dataset *AQysfx1;     // ysfx
    Dataset *AQfkfx1;     // fkfx
    Dataset *AQskfx1;     // skfx
    Dataset *AQszfx1;     // szfx
    Dataset *AQcgtj1;     // cgtj1
    Dataset *AQxstj1;     // xstj1
    Dataset *AQxstj2;     // xstj2
    Dataset *ATdanwei1;   // danwei, the whole one-row table

private:
    Dataset *make(const QString &name, const QString &table, const QString &sql);
    QString m_folder;
    QList<Dataset *> m_all;
    DatabaseLock m_lock;
    void takeTillNumber();
    bool lockHeldSlip(qint64 headerId);
    ServerSettings m_server;
    bool m_onServer = false;
    qint64 m_till = 0;
    // Held slips this till has open (their locks go with a lost session).
    QSet<qint64> m_heldClaims;
};

inline QPointer<TDM1> DM1;

// A transaction on the data module's connection.
class DmTransaction : public Transaction
{
public:
    explicit DmTransaction(TDM1 *dm) : Transaction(*dm->ADOC1) {}
};
