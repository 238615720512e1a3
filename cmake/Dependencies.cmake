# Third-party libraries, each behind one imported target.
find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
# Debian's nlohmann-json3-dev; the outline tests read qpdf's JSON with it.
find_package(nlohmann_json 3 REQUIRED)

# MuPDF from Debian's libmupdf-dev, linked statically; only pdf/ may use it.
pkg_check_modules(MUPDF_DEPS REQUIRED IMPORTED_TARGET freetype2 harfbuzz libopenjp2 libjpeg zlib)
add_library(mupdf_static INTERFACE)
target_link_libraries(mupdf_static INTERFACE
  /usr/lib/libmupdf.a /usr/lib/libmupdf-third.a
  mujs gumbo jbig2dec PkgConfig::MUPDF_DEPS m)

pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc)
