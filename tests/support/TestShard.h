#pragma once
// A long table split over several ctest entries that run side by side:
// velmo_test's SHARDS gives each entry VELMO_TEST_SHARD=<index>/<count>, and
// the table's _data function adds the rows inThisShard picks. Without it
// (a run by hand) every row is added.
#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace velmo::test {

inline bool inThisShard(int row)
{
    const QList<QByteArray> shard = qgetenv("VELMO_TEST_SHARD").split('/');
    bool indexOk = false;
    bool countOk = false;
    const int index = shard.size() == 2 ? shard.at(0).toInt(&indexOk) : 0;
    const int count = shard.size() == 2 ? shard.at(1).toInt(&countOk) : 0;
    if (!indexOk || !countOk || count <= 1)
        return true;
    return row % count == index;
}

} // namespace velmo::test
