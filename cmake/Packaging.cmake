# The Debian package, built with CPack from what `cmake --install` puts in place
# (scripts/setup package configures with the /usr prefix and runs it).
#
# The shared libraries the programs link (Qt, the C++ runtime) become dependencies through
# dpkg-shlibdeps. What they load at run time without linking it is named here: Qt's platform
# plugins (the X11 one comes with libqt6gui6, the Wayland one is qt6-wayland), the SVG plugins
# of libqt6svg6 for the icons, and a font with Japanese glyphs, without which Japanese text shows as
# boxes on a desktop that has none.

set(QM_PACKAGE_MAINTAINER "Quillmorph developers <quillmorph@localhost>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmorph)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QM_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text editor that rewrites text with replace lists")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quillmorph is a text editor whose central job is rewriting text with lists of\n\
replacement rules: plain lists of text pairs and regular-expression lists of\n\
pattern and template rules, applied to a selection, a document or many files.\n\
It reads and writes UTF-16, UTF-8, Shift-JIS, EUC-JP and 7-bit JIS text.\n\
.\n\
The package also holds qmorph, which runs the same lists, rules and encodings\n\
on files or on a pipe.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(QM_GUI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libqt6svg6, fonts-ipafont-gothic | fonts-japanese-gothic | fonts-noto-cjk")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
endif()
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion, man-db")
set(CPACK_STRIP_FILES ON)

include(CPack)
