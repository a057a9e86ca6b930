# Adds the plug-in's LV2 classes to the description the framework wrote, which
# types every plug-in as a plain lv2:Plugin. Run after the framework's helper
# has written the bundle's description, with
#   -D TTL=<bundle>/dsp.ttl -D CLASSES="lv2:EQPlugin , lv2:CompressorPlugin"
# A description in another shape stops the build rather than ship without them.
if(NOT TTL OR NOT CLASSES)
    message(FATAL_ERROR "Lv2PluginClasses.cmake needs TTL and CLASSES")
endif()

file(READ "${TTL}" text)
set(plain "\n\ta lv2:Plugin ;\n")
set(classified "\n\ta lv2:Plugin , ${CLASSES} ;\n")

string(FIND "${text}" "${classified}" done)
if(NOT done EQUAL -1)
    return()
endif()

string(FIND "${text}" "${plain}" first)
string(FIND "${text}" "${plain}" last REVERSE)
if(first EQUAL -1 OR NOT first EQUAL last)
    message(FATAL_ERROR "${TTL}: expected one plug-in typed 'a lv2:Plugin ;'")
endif()

string(REPLACE "${plain}" "${classified}" text "${text}")
file(WRITE "${TTL}" "${text}")
