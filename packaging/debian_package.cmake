# The Debian package, made by scripts/package through CPack.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brvpiccompressor)
set(CPACK_PACKAGE_VENDOR "Brivel")
set(CPACK_PACKAGE_CONTACT "Brivel <support@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch picture compressor")
set(CPACK_PACKAGE_DESCRIPTION
    "Compresses many pictures at once: PNGs become 8-bit palette PNGs, every\n\
other supported picture becomes a JPEG, and no existing file is replaced.\n\
The window shows each picture's estimated size at the chosen level and\n\
compares a picture with its result; brvcompress does the same from the\n\
command line.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.com/brvpiccompressor/")
# The shared libraries the programs link give the dependencies; what they load at run time
# without linking it comes on top: CJK glyphs for the window's texts and Qt's own translations.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei, qt6-translations-l10n")
include(CPack)
