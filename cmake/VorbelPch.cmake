# One precompiled header of the Qt classes that most of the tree includes, compiled once and
# used by every C++ target of the build: parsing Qt's headers was most of the build's time
# (over a hundred test programs, each a source or two). VORBEL_PCH=OFF builds without it.
#
# The header holds only what every target is built alike for (the same Qt modules' macros,
# position-independent code, the same language level); QtTest stays out, since its headers
# read each test program's own QT_TESTCASE_BUILDDIR. A target built otherwise is left alone.
option(VORBEL_PCH "Build with one precompiled header of Qt's common classes" ON)

function(vorbel_pch_setup)
    if(NOT VORBEL_PCH)
        return()
    endif()
    add_library(vorbel_pch STATIC ${CMAKE_SOURCE_DIR}/cmake/pch_anchor.cpp)
    target_link_libraries(vorbel_pch PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql Qt6::Core5Compat)
    target_precompile_headers(vorbel_pch PRIVATE
        <QApplication> <QByteArray> <QCheckBox> <QComboBox> <QDialog> <QDir> <QFile> <QFileInfo>
        <QHash> <QHBoxLayout> <QHeaderView> <QLabel> <QLineEdit> <QList> <QMainWindow> <QMdiArea>
        <QMenu> <QObject> <QPainter> <QPointer> <QPushButton> <QRegularExpression> <QSet>
        <QSqlDatabase> <QSqlError> <QSqlQuery> <QString> <QStringList> <QStyle> <QTableView>
        <QTimer> <QToolButton> <QVariant> <QVBoxLayout> <QVector> <QWidget>)
endfunction()

# True when `target` is built with the platform library's usage requirements: it links the
# platform, directly or through the public links of targets of ours. Then it is built with every
# Qt module the header needs.
function(_vorbel_links_platform target property result)
    set(${result} FALSE PARENT_SCOPE)
    get_target_property(links ${target} ${property})
    foreach(link IN LISTS links)
        if(link STREQUAL "vplatform")
            set(${result} TRUE PARENT_SCOPE)
            return()
        endif()
        if(TARGET ${link})
            get_target_property(imported ${link} IMPORTED)
            if(NOT imported)
                _vorbel_links_platform(${link} INTERFACE_LINK_LIBRARIES found)
                if(found)
                    set(${result} TRUE PARENT_SCOPE)
                    return()
                endif()
            endif()
        endif()
    endforeach()
endfunction()

# Every C++ target of this folder and the folders below it that compiles sources of its own and
# links the platform library takes the one header.
function(vorbel_pch_apply dir)
    if(NOT VORBEL_PCH)
        return()
    endif()
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(target STREQUAL "vorbel_pch" OR NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        set(cxx FALSE)
        foreach(source IN LISTS sources)
            if(source MATCHES "\\.cpp$")
                set(cxx TRUE)
            endif()
        endforeach()
        set(platform FALSE)
        if(cxx AND target STREQUAL "vplatform")
            set(platform TRUE)
        elseif(cxx)
            _vorbel_links_platform(${target} LINK_LIBRARIES platform)
        endif()
        if(cxx AND platform)
            target_precompile_headers(${target} REUSE_FROM vorbel_pch)
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        vorbel_pch_apply(${subdir})
    endforeach()
endfunction()
