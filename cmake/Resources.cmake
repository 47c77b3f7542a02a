# The factory banks compiled into the plug-in: resources/banks/FactoryBank1.bxl to
# FactoryBank3.bxl, and the tables of their programs that the processor loads,
# FactoryBank1.tables to FactoryBank3.tables, all stored gzip-compressed. A full bank
# document is about 2.5 MB of very repetitive XML; compressed it is a small fraction
# of that, which keeps the generated sources (and the build) small.
set(QUORVANE_FACTORY_BANK_SOURCE_DIR ${PROJECT_SOURCE_DIR}/resources/banks)
set(QUORVANE_FACTORY_BANK_BINARY_DIR ${CMAKE_BINARY_DIR}/resources/banks)
set(QUORVANE_COMPRESSED_FACTORY_BANKS)

file(MAKE_DIRECTORY ${QUORVANE_FACTORY_BANK_BINARY_DIR})

foreach(bankFile FactoryBank1.bxl FactoryBank2.bxl FactoryBank3.bxl
                 FactoryBank1.tables FactoryBank2.tables FactoryBank3.tables)
    set(document ${QUORVANE_FACTORY_BANK_SOURCE_DIR}/${bankFile})
    set(compressed ${QUORVANE_FACTORY_BANK_BINARY_DIR}/${bankFile}.gz)

    if(NOT EXISTS ${document})
        message(FATAL_ERROR "The factory bank ${document} is missing")
    endif()

    # Compressed while configuring, because juce_add_binary_data needs its files then;
    # a changed document configures again.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${document})

    if(${document} IS_NEWER_THAN ${compressed})
        file(ARCHIVE_CREATE OUTPUT ${compressed} PATHS ${document}
            FORMAT raw COMPRESSION GZip COMPRESSION_LEVEL 9)
    endif()

    list(APPEND QUORVANE_COMPRESSED_FACTORY_BANKS ${compressed})
endforeach()

juce_add_binary_data(quorvane_factory_banks
    NAMESPACE FactoryBankData
    HEADER_NAME FactoryBankData.h
    SOURCES ${QUORVANE_COMPRESSED_FACTORY_BANKS})

target_link_libraries(Quorvane PRIVATE quorvane_factory_banks)

# The six font files of the look-and-feel (resources/fonts, with their licences).
set(QUORVANE_FONT_FILES
    ${PROJECT_SOURCE_DIR}/resources/fonts/Jost-Regular.ttf
    ${PROJECT_SOURCE_DIR}/resources/fonts/Jost-Bold.ttf
    ${PROJECT_SOURCE_DIR}/resources/fonts/Anton-Regular.ttf
    ${PROJECT_SOURCE_DIR}/resources/fonts/NotoSans-Regular.ttf
    ${PROJECT_SOURCE_DIR}/resources/fonts/NotoSans-Bold.ttf
    ${PROJECT_SOURCE_DIR}/resources/fonts/SourceCodePro-Light.ttf)

juce_add_binary_data(quorvane_fonts
    NAMESPACE FontData
    HEADER_NAME FontData.h
    SOURCES ${QUORVANE_FONT_FILES})

target_link_libraries(Quorvane PRIVATE quorvane_fonts)
