# The Debian package (cpack -G DEB, or scripts/package.sh): the program, the workbook reader
# and kestrelo-newdb under /opt/kestrelo with the help documents and import templates, a
# desktop entry with the icon in the application menu, and "kestrelo" on the path. The shop's
# data is never in the package: an installed program keeps it in each user's data folder
# (~/.local/share/kestrelo), which removing the package leaves alone.
set(KESTRELO_INSTALL_DIR "/opt/kestrelo")
install(TARGETS kestrelo kestrelo-sheet kestrelo-newdb RUNTIME DESTINATION "${KESTRELO_INSTALL_DIR}")
# The mark that tells the program it is installed (src/app/shopfolder.h), even when the
# administrator, who could write the folder, starts it.
file(WRITE "${CMAKE_BINARY_DIR}/packaging/kestrelo-installed"
     "Installed by the package; the shop's data is in ~/.local/share/kestrelo.\n")
install(FILES "${CMAKE_BINARY_DIR}/packaging/kestrelo-installed" DESTINATION "${KESTRELO_INSTALL_DIR}")
install(DIRECTORY "${CMAKE_SOURCE_DIR}/resources/templates/" DESTINATION "${KESTRELO_INSTALL_DIR}/数据导入模版"
        FILES_MATCHING PATTERN "*.xls")
install(DIRECTORY "${CMAKE_SOURCE_DIR}/resources/help/" DESTINATION "${KESTRELO_INSTALL_DIR}"
        FILES_MATCHING PATTERN "Kestrelo*" PATTERN "*.png")
install(FILES "${CMAKE_SOURCE_DIR}/packaging/kestrelo.desktop" DESTINATION share/applications)
install(FILES "${CMAKE_SOURCE_DIR}/resources/pictures/kestrelo.png" DESTINATION share/icons/hicolor/256x256/apps)
install(CODE "file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
execute_process(COMMAND \${CMAKE_COMMAND} -E create_symlink ${KESTRELO_INSTALL_DIR}/kestrelo
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/kestrelo\")")

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "kestrelo")
set(CPACK_PACKAGE_VENDOR "Kestrelo")
set(CPACK_PACKAGE_CONTACT "Kestrelo <kestrelo@localhost>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Kestrelo 店铺管理：商品、收银、会员、进货库存和经营报表")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "kestrelo")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the program loads at run time rather than links: the database drivers, Qt's Chinese
# texts, and a font with the Chinese characters.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, libqt6sql6-psql")
set(CPACK_DEBIAN_COMPRESSION_TYPE "gzip")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${CMAKE_SOURCE_DIR}/packaging/postinst;${CMAKE_SOURCE_DIR}/packaging/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
