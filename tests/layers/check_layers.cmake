# Fails when a product source includes a header above its own layer, or a library
# header that belongs to another layer. Run as: cmake -DROOT=<source tree> -P this.
#
#   platform <- pdf <- table <- outline <- sources <- driver
#   platform/office sits under sources; driver/tk under driver, on platform alone.
#   pdf/testkit (fixtures for tests) is included by no product code, and the
#   layer's internal headers (those that bring MuPDF in) stay inside pdf/.
#   MuPDF only in pdf/, Tcl/Tk only in driver/tk/, UNO only in platform/office/,
#   operating-system headers only in platform/ and pdf/.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

# Units from the most specific folder to the least; each with what it may include.
set(units platform/office platform pdf/testkit pdf table outline sources driver/tk driver)
set(may_platform platform)
set(may_platform/office platform platform/office)
set(may_pdf platform pdf)
set(may_pdf/testkit platform pdf pdf/testkit)
set(may_table platform pdf table)
set(may_outline platform pdf table outline)
set(may_sources platform pdf table outline platform/office sources)
set(may_driver/tk platform driver/tk)
set(may_driver platform pdf table outline platform/office sources driver/tk driver)

# Library headers by family, and the units that may include them.
set(families mupdf tk uno os)
set(pattern_mupdf "^mupdf/")
set(owners_mupdf pdf)
set(pattern_tk "^(tcl|tk)\\.h$")
set(owners_tk driver/tk)
set(pattern_uno "^(com/sun/star|cppuhelper|cppu|rtl|osl|sal|uno)/")
set(owners_uno platform/office)
set(pattern_os "^(windows|oleauto|unistd|fcntl|dirent|spawn|signal|pwd|dlfcn)\\.h$|^sys/")
set(owners_os platform platform/office pdf)

# The unit of a path relative to ROOT, or "" when it lies in none.
function(unit_of path out)
  foreach(unit ${units})
    string(LENGTH "${unit}/" length)
    string(SUBSTRING "${path}" 0 ${length} head)
    if(head STREQUAL "${unit}/")
      set(${out} ${unit} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# The engine layer's internal headers: those of pdf/ that include MuPDF, directly
# or through another internal header.
set(internal_owners pdf pdf/testkit)
set(internal_headers)
file(GLOB pdf_headers RELATIVE ${ROOT} ${ROOT}/pdf/*.hpp)
set(grown TRUE)
while(grown)
  set(grown FALSE)
  foreach(header ${pdf_headers})
    if(header IN_LIST internal_headers)
      continue()
    endif()
    file(STRINGS ${ROOT}/${header} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*" "\\1" named "${line}")
      if(named MATCHES "^mupdf/" OR named IN_LIST internal_headers)
        list(APPEND internal_headers ${header})
        set(grown TRUE)
        break()
      endif()
    endforeach()
  endforeach()
endwhile()

set(faults)
file(GLOB_RECURSE files RELATIVE ${ROOT}
     ${ROOT}/platform/*.?pp ${ROOT}/pdf/*.?pp ${ROOT}/table/*.?pp
     ${ROOT}/outline/*.?pp ${ROOT}/sources/*.?pp ${ROOT}/driver/*.?pp)
list(SORT files)
foreach(file ${files})
  unit_of(${file} unit)
  file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]*)[>\"].*" "\\1;\\2" parts "${line}")
    list(GET parts 0 quote)
    list(GET parts 1 header)
    if(quote STREQUAL "\"")
      unit_of(${header} target)
      if(NOT target IN_LIST may_${unit} OR (header IN_LIST internal_headers AND NOT unit IN_LIST internal_owners))
        list(APPEND faults "${file}: ${unit} may not include ${header}")
      endif()
    else()
      foreach(family ${families})
        if(header MATCHES "${pattern_${family}}" AND NOT unit IN_LIST owners_${family})
          list(APPEND faults "${file}: ${unit} may not include <${header}>")
        endif()
      endforeach()
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Includes against the layer order:\n${text}")
endif()
list(LENGTH files count)
message(STATUS "${count} files keep to the layer order")
