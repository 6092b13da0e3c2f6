# Turns one manual page from scdoc source into roff: cmake -DSCDOC=... -DINPUT=x.scd
# -DOUTPUT=x.1 -P scdoc.cmake. A failed run leaves no half-written page behind.
execute_process(COMMAND ${SCDOC} INPUT_FILE ${INPUT} OUTPUT_FILE ${OUTPUT}.tmp
                RESULT_VARIABLE status ERROR_VARIABLE message)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT}.tmp)
  message(FATAL_ERROR "scdoc could not turn ${INPUT} into a manual page: ${message}")
endif()
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
