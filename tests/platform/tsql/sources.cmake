set(QN_TSQL_TEST_SOURCES
  tsql/CorpusTest.cpp
  tsql/DriverTest.cpp
  tsql/FuzzInputsTest.cpp
  tsql/NumericColumnsTest.cpp
  tsql/ScriptTest.cpp
  tsql/TranslatorTest.cpp
)
