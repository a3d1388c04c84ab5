# The window's texts in other languages. Each lumora_<language>.ts here is built into a .qm that the program
# carries as a resource under :/translations, so the window finds it installed and in the build tree alike.
# The target lumora_update_translations brings new texts of the code into the .ts files, unfinished.
find_program(LUMORA_LUPDATE lupdate HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} REQUIRED)
find_program(LUMORA_LRELEASE lrelease HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} REQUIRED)

file(GLOB translation_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/lumora_*.ts)
set(built_translations)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/translations)
foreach(translation_source ${translation_sources})
    get_filename_component(language_file ${translation_source} NAME_WE)
    set(built ${CMAKE_CURRENT_BINARY_DIR}/translations/${language_file}.qm)
    add_custom_command(OUTPUT ${built}
                       COMMAND ${LUMORA_LRELEASE} -silent -nounfinished ${translation_source} -qm ${built}
                       DEPENDS ${translation_source} VERBATIM)
    list(APPEND built_translations ${built})
endforeach()
qt_add_resources(lumora_app translations PREFIX /translations BASE ${CMAKE_CURRENT_BINARY_DIR}/translations
                 FILES ${built_translations})

# Where the window's texts are written: the window, the shell's menu and the captions of the option lists.
set(translated_folders ${PROJECT_SOURCE_DIR}/app ${PROJECT_SOURCE_DIR}/accessories ${PROJECT_SOURCE_DIR}/options)
# No source locations: the files change only when a text does.
set(lupdate_options -silent -locations none -I ${PROJECT_SOURCE_DIR} ${translated_folders})
# The same command for the test that finds texts of the code missing from the files, one argument a line.
list(JOIN lupdate_options "\n" lupdate_lines)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/translations/lupdate-command.txt "${LUMORA_LUPDATE}\n${lupdate_lines}\n")
add_custom_target(lumora_update_translations
                  COMMAND ${LUMORA_LUPDATE} ${lupdate_options} -no-obsolete -ts ${translation_sources}
                  COMMAND_EXPAND_LISTS VERBATIM)
