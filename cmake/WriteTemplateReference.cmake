# Writes docs/templates.md from the built host (`orvane --api=templates`), touching the file
# only when its text changes. Run by the build after linking orvane:
#   cmake -DORVANE=<orvane> -DOUT=<docs/templates.md> -P WriteTemplateReference.cmake
execute_process(COMMAND ${ORVANE} --api=templates --log-level error
                OUTPUT_FILE ${OUT}.new RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUT}.new)
  message(FATAL_ERROR "orvane --api=templates failed (${status})")
endif()
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
