#pragma once
// Where the program finds its data: the settings file "kestrelo.ini" beside the program may
// point it at a PostgreSQL server that several tills share; without it the program works on
// the database file XKRData1.mdb as always.
//
//   [database]
//   engine=postgresql
//   host=192.168.1.10
//   port=5432
//   database=kestrelo
//   user=till1
//   passwordfile=kestrelo.pass   ; beside the program unless a full path; only its owner may read it
//
// The password is never kept in the database nor in the settings file itself.

#include "store/connection.h"

#include <QString>

namespace ServerConfig {

inline const QString FileName = QStringLiteral("kestrelo.ini");

struct Result
{
    bool server = false; // the settings name a server
    ServerSettings settings;
    QString error; // why the settings cannot be used (empty when they can)
};

// Reads `folder`/kestrelo.ini. No file, or engine=sqlite: the database file.
Result load(const QString &folder);

} // namespace ServerConfig
