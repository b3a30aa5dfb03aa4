set(QN_TSQL_TEST_SOURCES
  tsql/TranslatorTest.cpp
)
