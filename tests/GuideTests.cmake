# The user guide's PDF: built from docs/guide by tools/build-user-guide.sh, then read
# back as a PDF. The converter runs on the build machine's Python with ReportLab.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME user_guide COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/guide/GuideTest.py)
set_tests_properties(user_guide PROPERTIES LABELS guide)
