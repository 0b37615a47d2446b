# Run as a script once the site's files are built (cmake -DSITE=... "-DNAMES=a;b;..."
# -DTEMPLATE=... -P WebSite.cmake): writes the service worker into the site with the list of the
# site's files and a cache named by their contents, so that each build is kept whole and replaces
# the one before. Files the build no longer makes (a page file removed or renamed) leave the site.
# Today's rules: the template's quoted '@FILES@' stays as it is, whatever is defined.
cmake_minimum_required(VERSION 3.20)
set(files ${NAMES})
list(SORT files)
file(GLOB present RELATIVE ${SITE} ${SITE}/*)
foreach(name ${present})
  if(NOT name STREQUAL "sw.js" AND NOT name IN_LIST files AND NOT IS_DIRECTORY ${SITE}/${name})
    file(REMOVE ${SITE}/${name})
  endif()
endforeach()
set(contents "")
set(names "")
foreach(name ${files})
  file(SHA256 ${SITE}/${name} hash)
  string(APPEND contents "${name} ${hash}\n")
  string(APPEND names "  '${name}',\n")
endforeach()
string(SHA256 build "${contents}")
string(SUBSTRING ${build} 0 16 build)
file(READ ${TEMPLATE} text)
string(REPLACE "@BUILD@" "${build}" text "${text}")
string(REPLACE "  '@FILES@',\n" "${names}" text "${text}")
file(WRITE ${SITE}/sw.js.new "${text}")
file(RENAME ${SITE}/sw.js.new ${SITE}/sw.js)
