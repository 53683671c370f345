function(talven_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wconversion
                         -Wno-sign-conversion)
endfunction()
