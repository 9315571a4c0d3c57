#pragma once
// What every family operation works on: the open family and its recordset. The current
// record is the individual the operation is for; every operation leaves it current again.
class Database;
class Recordset;

namespace familyops {

struct Store {
    Database& db;
    Recordset& rs;
};

} // namespace familyops
