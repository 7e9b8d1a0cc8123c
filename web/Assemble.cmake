cmake_minimum_required(VERSION 3.25)
# cmake -DTEMPLATE=... -DSTYLE=... -DVIEW=... -DCORE=... -DOUT=... -DVERSION=... -P Assemble.cmake
# The page as one file: the template with the style, the core and the view in place
# of its markers. A script cannot hold "</script" (the page would end there).
file(READ ${TEMPLATE} page)
file(READ ${STYLE} style)
file(READ ${VIEW} view)
file(READ ${CORE} core)
foreach(part core view)
    string(FIND "${${part}}" "</script" found)
    if(NOT found EQUAL -1)
        message(FATAL_ERROR "${part} holds </script")
    endif()
endforeach()
string(REPLACE "/*STYLE*/" "${style}" page "${page}")
string(REPLACE "/*CORE*/" "${core}" page "${page}")
string(REPLACE "/*PAGE*/" "${view}" page "${page}")
string(REPLACE "@VERSION@" "${VERSION}" page "${page}")
file(WRITE ${OUT} "${page}")
