set(QN_TSQL_TEST_SOURCES
  tsql/ScriptTest.cpp
  tsql/TranslatorTest.cpp
)
