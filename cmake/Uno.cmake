# LibreOffice's C++ UNO SDK: generate the com/sun/star headers that the
# spreadsheet layer uses from the office's type libraries, at build time.
set(LO_PROGRAM /usr/lib/libreoffice/program CACHE PATH "LibreOffice program folder")
set(LO_SDK /usr/lib/libreoffice/sdk CACHE PATH "LibreOffice SDK folder")

set(UNO_TYPES
  com.sun.star.beans.PropertyValue
  com.sun.star.beans.XPropertySet
  com.sun.star.bridge.UnoUrlResolver
  com.sun.star.bridge.XUnoUrlResolver
  com.sun.star.connection.NoConnectException
  com.sun.star.frame.Desktop
  com.sun.star.frame.XDesktop2
  com.sun.star.frame.XComponentLoader
  com.sun.star.frame.XStorable
  com.sun.star.frame.XModel
  com.sun.star.frame.XController
  com.sun.star.frame.XFrame
  com.sun.star.awt.XWindow
  com.sun.star.lang.XComponent
  com.sun.star.lang.XMultiComponentFactory
  com.sun.star.lang.DisposedException
  com.sun.star.lang.IllegalArgumentException
  com.sun.star.lang.IndexOutOfBoundsException
  com.sun.star.io.IOException
  com.sun.star.uno.XComponentContext
  com.sun.star.uno.DeploymentException
  com.sun.star.uno.RuntimeException
  com.sun.star.util.XCloseable
  com.sun.star.util.CloseVetoException
  com.sun.star.sheet.XSpreadsheetDocument
  com.sun.star.sheet.XSpreadsheets
  com.sun.star.sheet.XSpreadsheet
  com.sun.star.sheet.XCellRangeData
  com.sun.star.sheet.XCalculatable
  com.sun.star.sheet.XCellRangeAddressable
  com.sun.star.sheet.XSheetCellCursor
  com.sun.star.sheet.XUsedAreaCursor
  com.sun.star.table.XCell
  com.sun.star.table.XCellRange
  com.sun.star.table.CellContentType
  com.sun.star.table.BorderLine2
  com.sun.star.table.BorderLineStyle
  com.sun.star.table.CellRangeAddress
  com.sun.star.container.XIndexAccess
  com.sun.star.container.XNameAccess
  com.sun.star.container.XNamed
  com.sun.star.text.XText
  com.sun.star.document.MacroExecMode
  com.sun.star.document.UpdateDocMode
  com.sun.star.util.XModifiable
)
set(UNO_GEN_DIR ${CMAKE_BINARY_DIR}/uno-include)
set(_uno_stamp ${UNO_GEN_DIR}/.stamp)
set(_uno_type_args)
foreach(t IN LISTS UNO_TYPES)
  list(APPEND _uno_type_args -T${t})
endforeach()
add_custom_command(
  OUTPUT ${_uno_stamp}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${UNO_GEN_DIR}
  COMMAND ${LO_SDK}/bin/cppumaker -Gc -O${UNO_GEN_DIR} ${_uno_type_args}
          ${LO_PROGRAM}/types.rdb ${LO_PROGRAM}/types/offapi.rdb
  COMMAND ${CMAKE_COMMAND} -E touch ${_uno_stamp}
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/Uno.cmake
  COMMENT "Generating UNO headers"
  VERBATIM)
add_custom_target(uno_headers DEPENDS ${_uno_stamp})

add_library(uno_sdk INTERFACE)
add_dependencies(uno_sdk uno_headers)
target_include_directories(uno_sdk SYSTEM INTERFACE ${LO_SDK}/include ${UNO_GEN_DIR})
target_compile_definitions(uno_sdk INTERFACE UNX GCC LINUX CPPU_ENV=gcc3)
# Where the layer finds soffice.bin and the office's type library.
target_compile_definitions(uno_sdk INTERFACE ZEFO_LO_PROGRAM="${LO_PROGRAM}")
target_link_directories(uno_sdk INTERFACE ${LO_SDK}/lib)
target_link_libraries(uno_sdk INTERFACE uno_cppuhelpergcc3 uno_cppu uno_salhelpergcc3 uno_sal)
target_link_options(uno_sdk INTERFACE -Wl,-rpath,${LO_PROGRAM})
