# The hardening that Debian's build flags give, for the optimised builds that
# are shipped and tested: stack protector and stack-clash protection, checked
# branch targets, fortified library calls, and relocations made read-only
# after immediate binding. None of it changes a floating-point result. The
# sanitizer and fuzzing builds leave it out: their own checks replace it, and
# fortified calls would hide buffer overruns from them.

option(VELORIN_HARDENING "Hardened code generation and linking in optimised builds" ON)
if(VELORIN_HARDENING AND NOT VELORIN_SANITIZE)
  set(velorin_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  add_compile_options(
    "$<${velorin_optimised}:-fstack-protector-strong;-fstack-clash-protection;-fcf-protection>")
  add_compile_definitions("$<${velorin_optimised}:_FORTIFY_SOURCE=2>")
  add_link_options("$<${velorin_optimised}:LINKER:-z,relro,-z,now>")
endif()
