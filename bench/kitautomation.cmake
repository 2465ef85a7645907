# The built bundle's offline render with and without its kit's parameters re-sent before every
# block, with the installed data folder.
rdx_add_bench(kitautomation_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/KitAutomationBench.cpp LIBS rdx::render)
rdx_export_process_services(kitautomation_bench)
add_dependencies(kitautomation_bench BrennicRitmovaDrumVST)
