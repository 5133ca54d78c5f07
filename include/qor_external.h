/* External routines for Qorvant: the calling conventions of the shared libraries that add functions and
 * procedures to the equation language. Compile a library against this header as C (or C++, the
 * declarations are extern "C"), for example
 *
 *     cc -shared -fPIC -O2 -I<qorvant>/include -o MYFUNC.dlf myfunc.c
 *
 * Kinds of library file (the extension chooses the kind, in any letter case):
 *   .dlf  one function; its entry point is the file's base name in upper case (MYFUNC.dlf: "MYFUNC")
 *   .dlp  one procedure of the list convention; entry point as for .dlf
 *   .fdl  one procedure of the array convention; entry point as for .dlf
 *   .dll  several routines, announced by the exports "DLFNames", "DLPNames" and "FDLNames"; each fills a
 *         buffer of QOR_NAME_LIST_SIZE bytes with a zero-terminated list of entry names separated by commas
 *
 * Libraries are loaded from the program's USERLIB folder (and its direct subfolders) at start-up; the
 * file USERLIB/LibraryManager.txt, one line per library "PATH Y" or "PATH N", chooses which load. While a
 * routine runs, the folder that was current when its library was loaded is the current folder.
 *
 * Every routine receives a text buffer of QOR_TEXT_SIZE bytes holding the call's text argument, zero
 * terminated (empty when the call has none). A routine reports an error by writing a message into it; a
 * buffer left empty, or left holding the text it was given, means success. Write at most QOR_TEXT_SIZE
 * bytes, the zero included.
 *
 * mode: QOR_MODE_CALL for a calculation; QOR_MODE_DESCRIBE asks the routine to write a usage example
 * into the buffer and compute nothing (the input and output pointers may then be null).
 */
#ifndef QOR_EXTERNAL_H
#define QOR_EXTERNAL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QOR_TEXT_SIZE 256
#define QOR_NAME_LIST_SIZE 5001
#define QOR_MODE_CALL 1
#define QOR_MODE_DESCRIBE (-1)
/* The array convention passes at most this many inputs and outputs. */
#define QOR_MAX_ARRAY_VALUES 200

/* One value of an argument list; the last node's next is null. */
typedef struct QorValueNode {
  double value;
  struct QorValueNode* next;
} QorValueNode;

/* A function (.dlf, or named by DLFNames): the arguments in order; returns the result. */
typedef double (*QorFunction)(char* text, int32_t mode, QorValueNode* inputs);

/* A procedure of the list convention (.dlp, or named by DLPNames): writes the values of the output nodes
 * (there are exactly as many nodes as the call has outputs, each preset to -999). */
typedef void (*QorListProcedure)(char* text, int32_t mode, QorValueNode* inputs, QorValueNode* outputs);

/* A procedure of the array convention (.fdl, or named by FDLNames): textLength is the length of the text;
 * *flag is 0 on entry (-1 for a description call) and is set to a non-zero error code on failure, with
 * or without a message in text; *inputCount values are in inputs, *outputCount values are to be written
 * to outputs (each preset to -999). */
typedef void (*QorArrayProcedure)(char* text, int32_t textLength, int32_t* flag, int32_t* inputCount,
                                  double* inputs, int32_t* outputCount, double* outputs);

/* The name lists of a .dll. */
typedef void (*QorNameList)(char* buffer);

#ifdef __cplusplus
}
#endif

#endif
