set(QN_DB_TEST_SOURCES
  db/ConnectionStringTest.cpp
  db/ConnectionTest.cpp
  db/ConcurrentWritersTest.cpp
  db/DatasetReuseTest.cpp
  db/DatasetTest.cpp
  db/DatasetWriteBackTest.cpp
  db/DocumentLockTest.cpp
  db/LockWaitTest.cpp
  db/OdbcTest.cpp
  db/QueryTest.cpp
  db/ScriptBatchesTest.cpp
  db/FullDiskTest.cpp
)
list(APPEND QN_DB_TEST_SOURCES db/SchemaScriptsTest.cpp)
