// The MySQL and MariaDB driver (MariaDB Connector/C, loaded on first use).
// RemoteDatabase is "host[:port]/database", "/path/to/socket:database", a
// bare database name (the local server's default socket), or a mysql:// or
// mariadb:// URI ("mysql://user:password@host:port/database",
// "?socket=/path" for a Unix socket). UserName and Password override it;
// Extra takes port, socket, connect_timeout (the server timeout unless
// given) and init_command (a statement run when the session starts, e.g. a
// sql_mode). Waits for the server end after the server timeout without an
// answer, and at Ctrl-C (OVMySQLWait.hpp).
//
// Catalog names: the databases are the owners. The lists (tables, routines,
// the batch calls) hold the session's database, unqualified; a name written
// "database.name" reaches any other. Without a database chosen they hold
// every database's objects, qualified (information_schema, mysql,
// performance_schema and sys only when system tables are asked for). Table names compare as the
// server's lower_case_table_names says (exactly when it is 0), the session's sql_mode decides the
// identifier quote (ANSI_QUOTES: '"', else '`').
#pragma once

#include "orvane60/drivers/OVDriver.hpp"

namespace OVDriver::OVMySQL {

TDriver& MySQLDriver();

} // namespace OVDriver::OVMySQL
