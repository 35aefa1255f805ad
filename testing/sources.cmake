# Sources of testing/, added to the libraries by the top-level CMakeLists.
korvelta_units(CORE_SOURCES testing AnswerKeyFile Grading TestSession TestProgress TestRun AnswerKeys TestLabels)
# Question banks made into test folders, and test folders checked and written back.
korvelta_units(CORE_SOURCES testing FileRemark QuestionBank BankCategories AikenFormat GiftFormat
  MoodleXmlFormat QuestionHtml TestPage TestFolder TestFolderCommands)
korvelta_units(GUI_SOURCES testing Unit13 Unit5)
