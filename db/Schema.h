#pragma once
// The Individual table: 58 columns whose positions are part of the file format.
//
// Positions 7 and 8 (Father, Mother), 11-25 (spouses and marriage dates),
// 27-41 (children) and 43-57 (brothers and sisters) are fixed by the format.
// The seven person columns take positions 0-6; the four columns the program
// never reads or writes sit at 9, 10, 26 and 42 (Extra1 .. Extra4).
#include <QString>
#include <array>

namespace schema {

inline constexpr int ColumnCount = 58;

enum Column : int {
    Name = 0,
    Sex = 1,
    BirthDay = 2,
    BornPlace = 3,
    DeathDay = 4,
    DeadPlace = 5,
    Remark = 6,
    Father = 7,
    Mother = 8,
    Extra1 = 9,
    Extra2 = 10,
    Spouse1 = 11,        // Spouse1..Spouse5 at 11..15
    MarriageStart1 = 16, // MarriageStart k at 14 + 2k, MarriageEnd k at 15 + 2k
    Extra3 = 26,
    Child1 = 27, // Child1..Child15 at 27..41
    Extra4 = 42,
    Sibling1 = 43, // Sibling1..Sibling15 at 43..57
};

inline constexpr int MaxSpouses = 5;
inline constexpr int MaxChildren = 15;
inline constexpr int MaxSiblings = 15;

// k is 1-based, as in the column names.
constexpr int spouseColumn(int k) { return 10 + k; }
constexpr int marriageStartColumn(int k) { return 14 + 2 * k; }
constexpr int marriageEndColumn(int k) { return 15 + 2 * k; }
constexpr int childColumn(int k) { return 26 + k; }
constexpr int siblingColumn(int k) { return 42 + k; }

// The column's name at a position 0..57.
QString columnName(int position);
// -1 when no column has that name (exact, as SQL column names are matched here).
int columnPosition(const QString& name);
// The declared SQL type: DATE for the dates, TEXT for everything else.
bool isDateColumn(int position);

// Every reference column in position order: Father, Mother, Spouse1..5, Child1..15, Sibling1..15.
const std::array<int, 37>& referenceColumns();

// SQL that creates the table and its indexes in an empty database.
QString createTableSql();
QStringList createIndexSql();

// Name of the SQL function that folds letter case for every alphabet; registered on
// every connection that writes, since the name index is built on it.
inline constexpr const char* FoldFunction = "lineary_fold";

} // namespace schema
