// The program's message table: the text of every message id, sorted by id. Texts are Windows-1252
// bytes of at most 255 characters and may hold the placeholders "%%1" to "%%4" (see GetMessageText).
// Ids 1001 to 1048 are the argument examples that the function information shows after a property
// function and a substance: 1000 + substance kind (1 ideal gas, 2 real fluid, 3 moist air)
// + 3 x (result kind - 1); "-" marks a function that does not apply to that kind of substance.
#include <algorithm>
#include <iterator>

#include "core/messages.h"

namespace qor {

namespace {

// The order of the entries matters, because MessageTableText finds them by binary search; a new id
// 2070 would have to go between 2069 and 2071. Gaps in the numbering are allowed. Some ids are
// also named as constants elsewhere (MacroNotRunEnd is 2080), so renumbering an entry means
// changing its constant too. A long text is split into adjacent literals that the language joins
// without a blank, so the blank at a split has to be inside one of the pieces.
constexpr TMessageEntry kMessageTable[] = {
    {1, "This equation has unmatched parentheses."},
    {2, "Error encountered in interpreting %%1.  Check for illegal characters."},
    {3, "There is a syntax error in this equation."},
    {4, "Evaluation of this equation resulted in division by zero."},
    {5, "This equation attempts to raise a negative number to a non-integer power."},
    {6, "Evaluation of this equation resulted in a logarithm of a number less than or equal to zero.  Try "
        "setting variable limits with the Variable Information command."},
    {7, "The number of arguments in the function reference does not match the Function declaration."},
    {8, "A square root of a negative number was attempted in this equation.  Try setting variable limits "
        "with the Variable Information command."},
    {9, "There is a syntax error in this equation.  This error can occur if the equation is missing an "
        "operator or if a function referred to in the equation is undefined."},
    {11, "The argument provided to the Arcsin or Arccos function must be less than or equal to one in "
        "absolute value."},
    {12, "This equation does not have an equal sign."},
    {13, "This equation has more than one equal sign.  This error can occur if a property function name is "
        "incorrectly spelled."},
    {14, "Subscripts must be enclosed within square brackets using  only 0-9, +, -, *, / and variables "
        "that have been previously set to constant values. "},
    {15, "Missing user function or improper format for Call statement."},
    {16, "Illegal variable name:  Variable names must begin with a letter and consist of letters, numbers "
        "and the following characters ! $ % && ~ _ # . @"},
    {17, "Unmatched comment delimeters. "},
    {18, "The maximum length of a variable name is 30 characters.  %%1"},
    {19, "An inconsistency has been encountered in Block %%1. This problem can occur if the problem is "
        "improperly formulated or if the guess values and/or limits are inappropriate.  Show Variable "
        "Information for unknown variables in this block?"},
    {21, "This equation does not contain a variable."},
    {22, "This equation resets the value of previously-defined variable."},
    {23, "Convergence not obtained in attempting the solution of this equation.  Try changing the guess "
        "value and/or limits for variable %%1."},
    {24, "A syntax error in the %%1 function was encountered."},
    {25, "The second argument of the integral function must be a variable name. "},
    {26, "The maximum possible number of equations which can be solved has been reached."},
    {27, "A syntax error in a property function reference was encountered."},
    {28, "Improper property indicator encountered.   Valid property indicators are T, P, H, U, S, V, X, "
        "and for substance AirH2O, W, R, D, and B."},
    {29, "%%1 is not a recognized substance name."},
    {30, "The End statement closing a Function, Procedure, Module or Subprogram is missing. "},
    {31, "Functions, Procedures, and Modules cannot be nested within one another."},
    {32, "A syntax error was encountered in this Function, Procedure, Module, or Subprogram statement."},
    {33, "Syntax error in Function or Procedure equation.  Required syntax:   Variable = Equation"},
    {34, "A syntax error was encountered in the argument list of the Function, Procedure, Module or "
        "Subprogram statement."},
    {35, "The END statement closes a Duplicate loop, Function, Procedure, Module or Subprogram.  This END "
        "statement seems to be misplaced."},
    {36, "Functions and Procedures must be defined above Modules and the equations in the main program."},
    {37, "The right-hand side of equations in a Function or Procedure can refer only to previously defined "
        "variables. %%1 is not defined."},
    {38, "Recursion is not supported in Functions, Procedures, Modules or Subprograms."},
    {39, "The Function name must be assigned a value in the Function declaration."},
    {40, "No more than 300 Functions and Procedures can be defined."},
    {41, "%%1  can not be used as a parameter because it is also the name of a function."},
    {42, "Each line must be less than 253 characters, terminated by a carriage return."},
    {43, "The table-based integral function can be used only in conjunction with the Solve Table or "
        "Min/Max Table command."},
    {44, "%%1 is set to a value in the worksheet and in run %%2 of the Parametric Table."},
    {45, "Illegal table entry in run %%1 column %%2."},
    {46, "One or more equations in run(s) %%1 were constrained and thereby not solved to within the "
        "specified tolerance."},
    {47, " Show Debug information?"},
    {48, "%%1 function has failed to converge.  Try other guess values or setting limits."},
    {50, "The maximum time specified in the Stop Criteria has been exceeded."},
    {51, "The solution to this equation set has diverged.  The problem may be ill-defined.  Try other "
        "guess values or setting limits."},
    {52, "The guess value for %%1 (%%2) is not within the specified lower (%%3) and upper (%%4) limits.  "
        "Use the Variable Info command (Options menu) to change the guess and/or limits."},
    {53, "The equations in block %%1 are nearly singular.  These equations can be viewed in the Residuals "
        "window.  Check to ensure that the problem is formulated correctly."},
    {54, "One or more equations are constrained and could not be solved to the specified tolerance.  Would "
        "you like more information?"},
    {55, "The highlighted equation is either singular (not independent of other equations) or inconsistent "
        "(conflicts with other equations).  This problem can also occur if the guess values and/or limits "
        "for variable %%1 are incorrect. "},
    {56, "It is recommended that you change guess values and/or limits for variables in this block."},
    {57, "The problem failed to converge after %%3 iterations while solving equations in Block %%1. %%2 "
        "Show Variable Information for variables in this block?"},
    {58, "Calculations cancelled by user."},
    {59, "Minimization or maximization is possible only with ten or fewer degrees of freedom."},
    {61, " is underspecified and cannot be solved."},
    {62, " is overspecified and cannot be solved."},
    {63, "No syntax errors were detected."},
    {64, "There is one equation and "},
    {65, "reserved (for optimization not converged.)"},
    {66, "A Lookup table must exist in order to use the LookUp or related functions. "},
    {67, "A non-numeric value was encountered in row %%1, column %%2 of the %%3 table."},
    {68, "The row or column referred to in the LookupCol or LookupRow command does not exist."},
    {70, "QOR provides memory space for up to %%1 variables.  This problem has exceeded this limit.  You "
        "may be able to recover the memory for variables that are no longer being used by using the Save "
        "As... command and selecting Purge Unused Variables. "},
    {71, "%%1: The second argument of the integral function must be a variable name with pre-defined "
        "values in the Parametric Table."},
    {75, "There is not enough memory to complete this process.  Sorry..."},
    {76, "This equation has unmatched subscript brackets."},
    {77, "The first argument for the TableValue function must be between 1 and the number of rows in the "
        "Parametric table."},
    {78, "The last argument (%%1) for the TableValue function must be a column number or the name of a "
        "variable in the Parametric table enclosed within single quotes."},
    {79, "The cell referenced by the TableValue function does not have a value."},
    {80, "Unbalanced REPEAT - UNTIL statements."},
    {81, "A Parametric table must exist in order to use the TableValue function."},
    {83, "The colon separating inputs from outputs in a Procedure statement is missing."},
    {84, "The number of input or output variables in the Call statement does not match the Procedure "
        "declaration:  Use a colon (:) to separate inputs and outputs."},
    {85, "Syntax error.  The colon is a reserved character;  it can only be used in CALL statements or "
        "with labels and assignment statements in FUNCTIONS and  PROCEDURES."},
    {86, "Statement labels must be integers ranging from 1 to 30000."},
    {87, "A label consisting of an integer between 1 and 30000 must follow the GOTO keyword."},
    {88, "Functions and Procedures must use := rather than an = sign in assigment statments.  (The "
        "Allow=... control in the Preferences window (Options menu) allows this check to be overridden.)"},
    {89, "Unrecognized boolean operator in an IF statement."},
    {90, "One or more ENDIF keywords are missing from this function or procedure."},
    {91, "The THEN keyword is missing from this IF statement.  (The THEN keyword must be preceded and "
        "followed with one or more spaces.)"},
    {92, "There is more than one equation with label %%1"},
    {93, "The column parameter in the Lookup or LookupRow function must either be an integer or a column "
        "name enclosed in single quotes."},
    {94, "A string or string variable containing the name of a column in the Lookup table was expected."},
    {101, "The dependent variable cannot also be supplied as an independent variable in this thermodynamic "
        "function."},
    {102, "Enthalpy and internal energy of an ideal gas depend only on temperature.  The independent "
        "variables supplied to this function are inconsistent."},
    {103, "Quality is not applicable for ideal gases."},
    {104, "The temperature of an ideal gas cannot be determined given only its pressure."},
    {105, "The temperature of an ideal gas cannot be determined given only its entropy."},
    {106, "The temperature of an ideal gas cannot be determined given only its specific volume."},
    {107, "Insufficient information has been provided to determine the value of the thermodynamic function."},
    {109, "The enthalpy of an ideal gas cannot be determined given only its pressure."},
    {111, "The enthalpy of an ideal gas cannot be determined given only its entropy."},
    {112, "The enthalpy of an ideal gas cannot be determined given only its specific volume."},
    {113, "The internal energy of an ideal gas cannot be determined given only its pressure."},
    {114, "The internal energy of an ideal gas cannot be determined given only its entropy."},
    {115, "The internal energy of an ideal gas cannot be determined given only its specific volume."},
    {117, "The %%1 function requires T and P as arguments."},
    {123, "The HumRat function requires temperature (T) (or enthalpy (h)), pressure (P), and relative "
        "humidity (R) (or wetbulb (B) or DewPoint (D)) as arguments. "},
    {124, "The RelHum function requires temperature (T) (or enthalpy (h)), pressure (P), and humidity "
        "ratio (w) (or wetbulb (B) or DewPoint (D)) as arguments."},
    {125, "The DewPoint function requires temperature (T), pressure (P), and relative humidity (R) (or "
        "humidity ratio (w) or wetbulb (B)) as arguments"},
    {126, "The WetBulb function requires temperature (T) (or enthalpy (h)), pressure (P), and relative "
        "humidity (R) (or humidity ratio(w) or dewpoint(D)) as arguments."},
    {127, "The Enthalpy function for AIRH2O psychrometric calculations requires pressure (P), temperature "
        "(T) or specific volume (v), and relative humidity (R) (or humidty ratio (w) or wetbulb(B) or "
        "dewpoint(D)) as arguments."},
    {128, "The relative humidity value supplied to this psychrometric function must be between 0 and 1."},
    {129, "The Temperature function for psychrometric calculations requires pressure (P), specific "
        "enthalpy (h) or volume (v) , and relative humidity (R) (or humidity ratio (w)) as arguments."},
    {131, "The IntEnergy function for psychrometric calculations requires temperature (or enthalpy) (T or "
        "h), pressure (P), and relative humidity (R) (or humidity ratio (w)) as arguments."},
    {132, "The computed water vapor pressure is greater than the total pressure.  One or more of the "
        "inputs to the psychrometrics function must be incorrect."},
    {133, "The %%1 function requires temperature (T), pressure (P), and relative humidity (R) (or humidity "
        "ratio (w) or wetbulb (B)) as arguments."},
    {134, "The %%1 function is not implemented for psychrometrics (AirH2O)."},
    {135, "A negative humidity ratio was encountered in evaluating this psychrometric function."},
    {136, "Temperature must be the only argument (aside from the fluid name) for the %%1 function."},
    {137, "Temperature is out of range%%3.  The allowable range is %%1. The temperature provided to this "
        "function is %%2."},
    {140, "Pressure is out of range.  The allowable range is %%1."},
    {141, "Pressure is out of range for the Conductivity function."},
    {142, "%%1 data are not available for these conditions."},
    {143, "The absolute temperature supplied to this property function is negative."},
    {144, "The absolute pressure supplied to this property function is negative."},
    {145, "Wetbulb function did not converge.  The guess values of the independent properties may not be "
        "appropriate."},
    {146, " property correlations may not be accurate for temperatures outside of the range "},
    {147, "Properties for %%1 in the subcooled region have been estimated assuming the fluid to be "
        "incompressible."},
    {153, "An error was encountered in reading a Lookup file or table."},
    {162, "Missing single quote mark or syntax error."},
    {163, "Data for %%1 at %%2=%%3 are not provided in %%4."},
    {164, "The format of the Lookup command is: Lookup('Table or File Name', Row, Col).  If the first "
        "parameter is not provided, the first Lookup Table will be used."},
    {165, "The format of the LookupCol command is: LookupCol('Table or File Name', Row, Value).  If the "
        "first parameter is not provided, the first Lookup Table will be used."},
    {166, "The format of the LookupRow command is: LookupRow('Table or File Name', Column, Value).  If the "
        "first parameter is not provided, the first Lookup Table will be used."},
    {167, "Algebraic expressions are not allowed as arguments to the Lookup function while setting its "
        "value.  Use a variable instead."},
    {168, "Row %%1 is outside the range of the %%2 table."},
    {169, "Column %%1 is outside the range of the %%2 table."},
    {171, "The Call ERROR or Call WARNING statement can be used only within an internal Procedure or "
        "Function."},
    {177, "%%1 has already been specified in the Equations, Diagram or Parametric Table windows.  This "
        "variable cannot be reset in the Diagram Window.  "},
    {178, "Unable to numerically evaluate the partial derivative of the residual with respect to %%1 in "
        "equation %%2."},
    {181, "The argument to the UnitSystem function must be in single quotes.  Legal arguments are 'SI', "
        "'Eng',  'Mass', 'Molar',  'Deg', 'Rad', 'kPa', 'bar', 'psia', 'atm', 'C', 'K', 'F', and 'R'."},
    {182, "A quote character is missing."},
    {183, "A colon separating inputs from outputs was used in the %%1 header.  A matching colon must be "
        "used in the Call statement."},
    {184, "The number of arguments in the Call statement does not match the %%1 declaration."},
    {185, "%%1 is missing one or more equations since it currently does not have any outputs."},
    {186, "%%1 in %%2 can have a maximum of %%3 elements, but %%4 were supplied.  The maximum can be "
        "increased by explicitly indicating the maximum dimension (for 1-D arrays) in the %%2 header "
        "statement."},
    {187, "Array range notation with variables for dimensions is supported only for one-dimensional arrays."},
    {199, "There is not enough resource memory to copy the plot as a bitmap.  The plot has been copied as "
        "a picture."},
    {201, "Two independent variables must be supplied for this thermodynamic function.   Valid property "
        "indicators are T, P, H, U, S, V, X, and for substance AirH2O, W, R, D, and B."},
    {202, "The independent variables are identical in this thermodynamic function reference."},
    {203, "One of the independent variables is the same as the dependent variable."},
    {204, "It appears that P is the saturation pressure corresponding to the given temperature.  The phase "
        "(liquid or vapor) cannot be determined from this information."},
    {205, "Property correlations are unavailable for the specified independent variables."},
    {206, "The state is not determined by %%1=%%2 and %%3=%%4: two states at different pressures and densities "
        "both have these values.  Use other independent variables (for example T and P, or below the critical "
        "temperature T and x)."},
    {207, "The specified state is two-phase.  Transport properties are only available for single phase "
        "states."},
    {208, "The absolute pressure become negative.  Try setting limits on variables to avoid this problem."},
    {209, "The temperature or pressure is above the critical point.  A two-phase condition can not exist. "},
    {210, "Thermodynamic function call did not converge. "},
    {211, "Quality must be between 0 and 1."},
    {212, "Enthalpy and internal energy are not allowed as independent variables."},
    {214, "%%1 can not be determined for a two-phase state with a quality of %%2."},
    {215, "%%1 data are not available for this substance."},
    {216, "%%1 data are not applicable for an ideal gas substance."},
    {217, "Thermodynamic function call did not converge with inputs %%1=%%2 and %%3=%%4."},
    {218, "IF-THEN-ELSE statements appear to be improperly nested.  Please ensure that each IF statements "
        "has no more than one ELSE keyword."},
    {219, "Multiple nesting of Duplicate statements is not supported."},
    {221, "Syntax error: The Duplicate statement must be of the form: Duplicate K=1%%13"},
    {222, "One or more Duplicate statements have not been terminated with an End statement."},
    {223, "This End statement does not close a Duplicate loop."},
    {224, "Variable %%1 is currently being used as an index in a Duplicate statement.  To avoid confusion, "
        "please use a loop variable name other than %%2 in the %%3."},
    {226, "The argument to the %%1 function is out of the allowable range."},
    {227, "The lower or upper limit in the %%1 command must either be an integer, a previously-defined "
        "variable, or a simple expression that evaluates to an integer."},
    {229, "Stack error.  Please report this problem to Pellworth Software."},
    {231, "The SUM function cannot be nested within other SUM or PRODUCT functions."},
    {233, "Syntax error detected:  %%1 cannot be used as a variable name.  The %%1 function must be of the "
        "following form: %%1(X[i], i=1,5)"},
    {235, "The lower limit in this SUM or PRODUCT function is greater than the upper limit."},
    {236, "Calculations have been halted because a parameter is out of range.  The value of the parameter "
        "is %%1 in %%2."},
    {238, "Only text files can be used with the $INCLUDE directive.  Use the Save As command to save the "
        "file as a .txt file."},
    {239, "Convergence was not attained within the specified maximum number of iterations.  Do you wish to "
        "double the iteration limit and continue?"},
    {240, "The lower and upper bounds of each independepent variable must be set.  Set bounds?"},
    {241, "This command will set the guess values of all variables to the most recent calculated values.  "
        "Continue?"},
    {242, "This command will reset the guess values of all variables back to their default values.  Is "
        "this what you wish to do?"},
    {244, "IF THEN ELSE statements can only be used with QOR functions and procedures.  See Chapter 5 of "
        "the QOR manual for details."},
    {245, "Illegal operation for a string variable or string constant."},
    {246, "Illegal assignment of string variable.  Strings must be enclosed within single quote marks."},
    {247, "Illegal assignment.  The format specification (string or value) in the table does not match the "
        "variable that it is being assigned to."},
    {248, "A non-numeric character was encountered while attempting to paste %%1 in %%2.  If this column "
        "is to contain string data, click in the column header and set the format style to String."},
    {249, "A Function or Procedure cannot call a Module, but it can call a Subprogram.  Change the keyword "
        "MODULE to SUBPROGRAM."},
    {251, "The number of equations in this Module or Subprogram does not equal the number of unknown "
        "variables."},
    {252, "$COMMON statements must precede all other equations in %%1."},
    {253, "%%1 can not have a variable named %%2."},
    {254, "Integrals which use the Parametric table cannot be used within Modules/Subprograms.  You can "
        "use the integral function if the integration limits are specified."},
    {255, "An Integral can not be used within a Function or Procedure.  You can use an Integral in a "
        "Module or Subprogram."},
    {256, "%%1 was not found."},
    {257, " referenced in a $Include statement"},
    {258, "%%1   Only .TXT files can be specified in $Include statements with Diagram input."},
    {259, "Diagram input error"},
    {261, "%%1 not implemented for complex numbers."},
    {262, "Real, imag, magnitude, and angle are only available in complex number mode.  Enable the complex "
        "number option in the Preferences dialog"},
    {263, "The unit setting for angles in the Unit System dialog is degrees.  Radians are preferable for "
        "complex number calculations.  Change to radians?"},
    {264, "You have changed the complex number mode.  Please select the Check/Format  menu item (Calculate "
        "menu) to ensure that your equations are properly converted."},
    {265, "Error encountered in interpreting an array variable range.  Note that the array range must be "
        "specified using numerical constants."},
    {266, "An implementation limit of of three dimensional arrays is imposed for variables in $Common."},
    {267, "This operation exceeds the upper limit of stack variables.  This error results when there are "
        "more than 2000 arguments provided to a function or procedure. "},
    {301, "The Interpolate2D function encountered an illegal mathematical operation.  A likely cause of "
        "this fault is a duplicated row of data in the table.  Please check the data."},
    {302, "String index range error.  This error can occur if a string variable (identified with a $ as "
        "the last character in its name) has not been set or it has been set to a non-string value."},
    {303, "The Convert function expects two string arguments, separated by a list separator character "
        "(comma or semi-colon)"},
    {304, "A %%1 table must exist to use this command."},
    {305, "Three different column names must be provided for the %%1 function."},
    {306, "Column name %%1 cannot be used for both independent variables in the %%2 function."},
    {307, "An inconsistency has been encountered in the equation set.  The problem may be ill-defined."},
    {308, "The independent variable in the %%3 function cannot be %%4;  it must be %%1 or %%2."},
    {309, "%%1 is used as an integration variable and it cannot be set to a constant or assigned to a "
        "value in the Parametric table."},
    {310, "The value of variable %%1 has been previously set."},
    {311, "Wrong number of arguments for integral function"},
    {312, "The %%1 function should have %%2 argument(s)."},
    {313, "The current implementation does not allow modules in complex mode"},
    {314, "Syntax error in IF THEN ELSE statement."},
    {315, "This equation attempts to exceed the limit of %%1 integration variables."},
    {316, "The number of Integral terms using one integration variable exceeds the allowable limit."},
    {317, "This statement generated an invalid mathematical operation exception."},
    {318, "This statement produced a division by zero exception."},
    {319, "This statement produced a numerical overflow exception."},
    {321, "%%1 has not been defined."},
    {322, "An inconsistency has been encountered in the equation set.  The problem may be ill-defined.  "
        "Check the equations and guess values in block %%1."},
    {323, "There was an attempt to evaluate exp(x) where x=%%1.  This number is too large for QOR to "
        "evaluate!"},
    {324, "Error %%1 in external routine %%2."},
    {325, "Linear interpolation was used in evaluating the %%1 command because there are insufficient data "
        "for cubic interpolation."},
    {326, "Unexpected error while evaluating %%1."},
    {327, "The value of %%1 was not set in Procedure %%2."},
    {328, "Unable to calculate properties with nested property functions."},
    {329, "Arccosh argument is out of range."},
    {330, "There is no variability in the values of %%1.  Use one-dimensional interpolation."},
    {331, "Integrals are improperly nested.  Check the equations."},
    {332, "All integrals with the same integration variable must have identical limits.  The limits can "
        "not be undetermined variables or vary during integration."},
    {333, "Variable %%1 appearing in $COMMON is not defined in the main program."},
    {334, "Critical properties are not available for this substance."},
    {335, "Calculation warnings occurred in runs %%1."},
    {336, "Error in reading %%1 on line %%2."},
    {337, "Use the following formula for air-water-vapor mixtures.     "
        "MolarMass=(1+HumRat)/(1/MolarMass(Air)+HumRat/MolarMass(Water))"},
    {338, "Extrapolation was required for %%1 in Lookup %%2 for %%3=%%4."},
    {339, "Missing delimeter?"},
    {340, "Equations must be <253 characters.  Note that the length of an equation in a duplicate loop can "
        "grow as the index changes."},
    {341, "An equation with label %%1 was not found."},
    {342, "$COMMON is not supported for library routines."},
    {343, "Unmatched quote marks. %%1"},
    {344, "Improper format in Conversions files for %%1."},
    {345, "%%1 can not be converted into a number.  Please check the equation %%2"},
    {346, "%%1 is not a recognized unit.  If you wish, you can add this unit definition to the Units file."},
    {347, "%%1 is not a recognized unit.  Use a hyphen (not *) to separate dimensions."},
    {348, "Only one division symbol is allowed per term.  All units to the right of the division symbol "
        "are assumed to be in the denominator.  Use parentheses to separate terms, e.g., (ft/s)/(ft3/lbm)."},
    {349, "%%1 is not a recognized unit specification."},
    {350, "Nested parentheses are not allowed in the Convert function."},
    {352, "Inconsistent units. %%1 has dimensions of %%2 and %%3 has dimensions of %%4."},
    {353, "An error occurred while allocating a property function."},
    {354, "A Lookup table or file with name %%1 was not found."},
    {355, "IO error %%1 encountered while trying to read file %%2."},
    {356, "A column with the name %%1 was not found."},
    {357, "Pressure < 0. It may help to set a lower limit on the pressure variable"},
    {358, "Error in NEWTABLE command.  Check the format."},
    {359, "Unrecognized command: %%1."},
    {360, "ALTERVAL macro command cannot be processed;  Parametric table does not exist"},
    {361, "A Parametric table must exist to use the SolveTable command."},
    {362, "Numerical conversion error in VarInfo statement: %%1."},
    {363, "Unrecognized instruction in VarInfo command: %%1."},
    {364, "Numerical conversion error in VarInfo statement: %%1."},
    {365, "Unrecognized instruction in DEFVARINFO command: %%1"},
    {366, "Could not load library file %%1."},
    {367, "Error encountered while attempting to print the %%1.  Perhaps the %%1 does not exist."},
    {368, "Unexpected error %%1 occurred while reading %%2.%%4"},
    {369, "%%1 is not in the Parametric table."},
    {370, "An illegal character was encountered in position %%1 of the string %%2 while reading %%3. %%4"},
    {371, "Unrecognized plot option: %%1."},
    {372, "%%1 is not in the %%2 table."},
    {373, "Can not plot because %%1 table does not exist."},
    {374, "File %%1 was not found."},
    {375, "A maximum of %%1 substances is supported.  Remove unneeded property files."},
    {376, "Illegal character %%1 was encountered while evaluating %%2."},
    {377, "Incorrect format for %%1 function."},
    {378, "%%1 is not defined."},
    {379, "This equation references function or procedure %%1 which was not found."},
    {380, "AND and OR may only be used for logical comparisons"},
    {381, "The value of %%1 was not set to a value."},
    {382, "External procedure %%1 was not found"},
    {383, "%%1 function did not converge. Check the input values as they may not correspond to a "
        "physically possible state."},
    {384, "Singularity encountered."},
    {385, "The number of degrees of freedom is %%1.  Optimization is not possible."},
    {386, "The number of degrees of freedom is %%1.  The maximum degrees of freedom is %%2."},
    {387, "%%1 is the name of an existing %%2;  please use a different name."},
    {388, "File access denied.  Either the file is marked read-only or the drive is write-protected."},
    {389, "Unexpected I/O error: number %%1"},
    {391, "QOR is currently running.  Start up another copy?"},
    {394, "Incorrect textbook file format."},
    {395, "This table was saved from an QOR file with a different name.  Continue?"},
    {396, "QOR supports only the decimal point and comma as decimal separators. The decimal separator has "
        "been set to be a comma."},
    {397, "This program uses %%1 variables which exceeds the allowable limit.  Please update to a newer "
        "version."},
    {398, "The plot from this old version of QOR was not read."},
    {399, "This operation exceeds the %%1 maximum character limit of the editor.  Sorry..."},
    {400, "Confirm:  Delete the entire contents of this window?  (There is no Undo for this operation.)"},
    {401, "The area you have defined overlaps the area created for %%1.  Continue?"},
    {403, "Memory error during execution of Paste command."},
    {404, "Insufficient memory for Copy command."},
    {405, "There is not enough memory to complete this operation.  Sorry..."},
    {407, "Did not find function %%1"},
    {408, "Did not find procedure %%1"},
    {409, "This file contains %%1 characters.  The maximum is %%2 characters.  Sorry..."},
    {410, "Preview initiation failed."},
    {411, "Unable to create Preview bitmap."},
    {412, "Printer exception encountered.  Please check the printer and try again."},
    {413, "Out of memory - Error # %%1"},
    {414, "Error 1001:  Please report this error to Pellworth Software."},
    {415, "Maximum number of iterations exceeded."},
    {416, "This action will delete the table.  Continue?"},
    {417, "There is an upper limit of %%1 columns."},
    {418, "You can not fit %%1 coefficients to %%2 data points."},
    {419, "This equation form has exceeded the limit of %%1 coefficients."},
    {420, "Distributable file name must have a .EXE extension."},
    {421, "Error in file %%1."},
    {422, "Please enter the array name."},
    {423, "Please enter a valid name (without brackets) for the array."},
    {424, "File %%1 was not found.  Do you want to browse to locate this file?"},
    {425, "No data"},
    {426, "New Plot Setup"},
    {427, "Setup Overlay on %%1"},
    {428, "Auto"},
    {429, "Missing data in row %%1"},
    {430, "Log of zero or negative number in row %%1"},
    {431, "Enter the Y-Axis label"},
    {432, "None"},
    {433, "There is not enough data to prepare the contour plot."},
    {434, "Include legend"},
    {435, "Label contours"},
    {436, "The interval is too small.  For the specifed range, the lower limit for the interval is %%1."},
    {437, "Illegal input for %%1."},
    {438, "The value of %%1 must be between %%2 and %%3."},
    {439, "See the on-line help under topic Diagram Window "},
    {440, "for instructions on how to create a diagram "},
    {441, "and use the Diagram Window"},
    {442, "Input Parameters"},
    {444, "Enter a name for this hot area"},
    {445, "Resize diagram to fit screen?"},
    {448, "Modify Plot %%1"},
    {449, "Saturated liquid line"},
    {450, "Saturated vapor line"},
    {451, "Saturation line"},
    {459, "%%1 potential unit problem%%2 detected in this %%3."},
    {460, "%%1 potential unit problem%%2 detected."},
    {461, "No unit consistency or conversion problems were detected."},
    {462, "Click the left or right mouse button on an equation to access options."},
    {463, "One or more potential unit problems were detected.  The equations having these problems can be "
        "identified by selecting Check Units (Calculate menu) or by displaying the Residuals window."},
    {464, "The argument of %%1 should be [%%2] but its units are [%%3]."},
    {465, "%%1 expects a %%2 input with units of [%%3] but the units are [%%4]."},
    {466, "The exponent has units of %%1 but it should be [dimensionless]."},
    {467, "This equation involves a variable in a Module or Subprogram.  Please use the Variable Info "
        "command (Options menu) to change the units of the variables."},
    {468, "The dimensions of %%1 and %%2 are inconsistent."},
    {469, "The units of %%1 and %%2 differ by a factor of %%3."},
    {470, "Red font identifies integration variables."},
    {471, "Variables shown in bold font are determined by the equation(s) in each block."},
    {472, "%%1 is not a legal variable name."},
    {473, "Variable %%1 cannot be changed to %%2 because variable %%2 is already defined."},
    {474, "The argument of the %%1 function (%%2) has units that differ by a factor of %%3."},
    {475, "A bold block number indicates that the equation was not solved to tolerance."},
    {476, "A minimum of %%1 points are needed for %%2."},
    {477, "The use of Duplicate loop in Functions/Procedures is not recommended;  Use a Repeat - Until "
        "grouping instead of the Duplicate loop."},
    {481, "The value of the subscript has not been set so the subscripted variable can not be evaluated."},
    {482, "The data needed to update the plot could not be found.  Sorry..."},
    {491, "Format error encountered while reading the Constants.Txt file.  The offending line is %%1"},
    {492, "Constant names must begin with a letter and end with the # character."},
    {493, "This constant name is already in use.  Choose another."},
    {494, "The numerical values for SI and English units are inconsistent.  (QOR will automatically "
        "convert if one of the values is left blank.) Do you wish to accept these values?"},
    {495, "Please enter the %%1 units."},
    {496, "The first two arguments to the ConvertTemp function must be C, F, K, or R."},
    {497, "The ConvertTemp function expects 3 arguments.  The first two indicate the temperature scales, "
        "e.g., ConvertTemp(C,F,100)."},
    {498, "Please first select the text that is to receive the %%1."},
    {499, "Note that the Convert function converts temperature differences.  It does not convert "
        "temperatures from one scale to another.  Use the ConvertTemp function for this purpose."},
    {501, "Save "},
    {502, "Open "},
    {503, "Merge "},
    {505, " (Complex Mode)"},
    {506, "Main"},
    {507, "Display Startup Message"},
    {508, "Information "},
    {509, "Untitled file has changed. Save?"},
    {510, "This file has been saved as %%1.  Do you wish to save it as %%2?"},
    {511, "File %%1 has changed.  Save?"},
    {512, "File Changed"},
    {513, "Save Solution Results in File"},
    {514, "Last Iteration Values"},
    {515, "%%1 no longer exists"},
    {516, "&Select All"},
    {517, "&Copy"},
    {518, "C&ut"},
    {519, "&Paste"},
    {520, "&Copy Diagram"},
    {521, "&Copy Residual Window"},
    {522, "&Select Display"},
    {523, "&Copy Table"},
    {524, "C&ut Table"},
    {525, "&Paste Table"},
    {526, "&Copy Table with Headers"},
    {527, "&Copy Plot"},
    {528, "&Copy Text Item"},
    {529, "Cu&t Text Item"},
    {530, "&Paste Text Item"},
    {531, "&Copy Object"},
    {532, "C&ut Object"},
    {533, "&Paste Object"},
    {534, "Show Diagram &Tool Bar"},
    {535, "Hide Diagram &Tool Bar"},
    {536, "Help for "},
    {537, "Results of uncertainty analysis for "},
    {538, "Building Macro Command List in %%1"},
    {539, "Variable"},
    {540, "Guess"},
    {541, "Lower"},
    {542, "Upper"},
    {543, "Display"},
    {544, "Units"},
    {545, "The following variables only appear once and may be mistyped."},
    {546, " Variable "},
    {547, " Line "},
    {548, "Additional debug information is not available.  Sorry..."},
    {549, "Click the left mouse button on a variable name to jump to the equation in which it is used."},
    {550, "CONSTRAINED VARIABLES"},
    {551, "Value"},
    {552, " Block "},
    {553, "The blocking order in the Residuals window may also help identify the problem."},
    {554, "CONSTRAINED EQUATIONS"},
    {555, "Click the left or right mouse button on a variable to access the Variable Info dialog."},
    {557, "Open or Create Macro"},
    {558, "Close Macro"},
    {559, "Plot Window "},
    {560, "The QOR.DFT file is either missing or corrupted.  Copy the QOR.DFT file from your original disk "
        "into the QOR program directory. "},
    {561, "This file was saved with QOR version %%1.  You are using version %%2.  QOR may be able to read "
        "the file, but you should consider updating your version of QOR."},
    {562, "The STRINGVAL function was unable to convert %%1 into a number."},
    {563, "Syntax error in the STRINGVAL function."},
    {564, "Variable %%1 in the $Export directive was not found.  The variable can not be exported."},
    {565, "The filename extension in the $Export directive must be .TXT or .CSV. Excel can read .CSV "
        "files. Header information is provided in the .TXT file so it can be opened as a Lookup file."},
    {566, "%%1 is not a valid filename.  The %%2 directive has been aborted."},
    {567, "This variable information file was saved with file %%1.  Continue?"},
    {578, "The combined length of the column name and units must be less than %%1 characters.  Modify?"},
    {579, "The uncertainty band crosses the bounds for variable %%1.  Check the lower and upper bounds for "
        "this variable."},
    {581, "Error encountered in interpreting the NTABLEROWS function parameters."},
    {591, "Equation does not use independent variable %%1."},
    {592, "The equation be of the form %%1=f(%%2).  %%1 was not referenced."},
    {593, "There are no parameters in this equation.  Parameter names must be a0, a1, ... a9."},
    {594, "Unrecognized variable: %%1"},
    {595, "The guess value for %%1 (%%2) is not within the specified lower (%%3) and upper (%%4) limits."},
    {596, "The value of %%1 (%%2) is constrained by the lower or upper bound."},
    {597, "%%1 must be set to a value if it is to be used as the uncertainty value."},
    {598, "%%1 must appear in the Parametric table and its values must be specified if its value is to be "
        "used as the uncertainty for %%2."},
    {599, "A value for %%1 must be provided in the run %%2 of the Parametric table in order to do the "
        "uncertainty calculations."},
    {601, "Show &Tool Bar"},
    {602, "Hide &Tool Bar"},
    {604, "%%1 is not a legal integration table output increment.  An Integral Table will not be created."},
    {605, "%%1 must be an integration variable in the equation-based integral. An Integral Table will not "
        "be created."},
    {606, "Variable %%1 was not found.  This variable will not be included in the Integral Table."},
    {607, "Syntax error in the %%1 directive."},
    {608, "The IntegralValue function can only be used with an Integral Table created with the "
        "$INTEGRALTABLE directive."},
    {609, "Variable %%1 is not in the Integral Table."},
    {610, "The value of variable %%1 is not determined for %%2 = %%3."},
    {611, "Clicking this button will start file %%1 in the Distributable version."},
    {612, "Variable %%1 is in use as an integration variable.  It cannot be assigned to a value."},
    {622, "This operation exceeds the limit of %%1 inputs and outputs to a Module or Subprogram."},
    {623, "The RANDOM function can only be used within Functions and Procedures."},
    {624, "String %%1 was not found in column %%2 of the table."},
    {625, "The macro file name must have a .QMF filename extension."},
    {626, "This message can be suppressed by unselecting Display Warning Messages in the Preferences "
        "dialog."},
    {628, "Plot Window %%1 does not currently exist."},
    {631, "Caption:"},
    {632, "Save Inputs Button Caption"},
    {633, "Load Inputs Button Caption"},
    {634, "Print Button Caption"},
    {635, "Error %%1 encountered while trying to call %%2.  Please check to ensure that the program exists."},
    {636, "Error encountered in reading uncertainty analysis."},
    {637, "Enter Caption for the Home Button"},
    {638, "Enter Caption for the Up a Level Button"},
    {641, "The table name provided is either illegal or it duplicates an existing %%1 name."},
    {642, "Some capabilities may not be supported in earlier versions.  Only one Parametric table, one "
        "Lookup table, and up to ten plots can be saved."},
    {643, "Lookup table %%1 does not exist."},
    {645, "The filename supplied to the $SaveLookup directive must have a .LKT, .TXT, or .CSV filename "
        "extension."},
    {646, "Parametric table %%1 does not exist."},
    {647, "Error encountered while trying to implement the $SaveLookup directive.  Check to ensure that "
        "the table you are trying to save exists and that the $SaveTable format is correct"},
    {648, "The %%1 provided to the $SaveLookup directive (%%2) either does not exist or is not a valid "
        "string variable"},
    {649, "The filename provided to the %%1 must either be a string constant surrounded by single quotes "
        "or a string variable."},
    {650, "The %%1 directive must be placed in the main body of the program."},
    {651, "Attempted duplication of property data for fluid %%1.  Please remove this file from USERLIB "
        "folder."},
    {652, "Variable %%1 does not exist."},
    {653, "There is no text information on the clipboard."},
    {654, "End of data encountered while reading %%1."},
    {655, "A %%1 table with name %%2 exists.  Delete the existing table?"},
    {656, "One or more warning messages were generated during the calculations.  Would you like to see the "
        "list of warnings?"},
    {659, "Click the Setup button to set the location of the PDFLaTeX.exe application. Click the Help "
        "button for information relating to installation of a LaTeX compiler."},
    {661, "Please set variable %%1 to a numerical constant.  This variable cannot be considered in an "
        "uncertainty analysis because it is used as an array index."},
    {662, "An unresolvable error was encountered while trying to access %%1.  "},
    {663, "The calling parameters for .DLF and .DLP dynamic link library files were changed in version "
        "6.210.  The on-line help provides details."},
    {664, "the page range.  Use a comma, or space to separate page numbers and a hyphen to specify a "
        "range, e.g. 1,3,6-9"},
    {671, "The reference state for %%1 cannot be changed."},
    {672, "%%1 is not recognized.  The reference designation must be  DFT, NBP, ASH, or IIR."},
    {673, "Unrecognized format for the $REFERENCE directive."},
    {674, "The %%2 reference option is not valid for %%1."},
    {1001, ",h=h1)"},
    {1002, ",P=P1,h=h1)"},
    {1003, ",P=P1,h=h1,R=R1)"},
    {1004, ",T=T1,v=v1)"},
    {1005, ",T=T1,v=v1)"},
    {1006, "-"},
    {1007, ",T=T1)"},
    {1008, ",T=T1,P=P1)"},
    {1009, ",T=T1,P=P1,R=R1)"},
    {1010, ",T=T1)"},
    {1011, ",T=T1,P=P1)"},
    {1012, ",T=T1,P=P1,R=R1)"},
    {1013, ",T=T1,P=P1)"},
    {1014, ",T=T1,P=P1)"},
    {1015, ",T=T1,P=P1,R=R1)"},
    {1016, ",T=T1,P=P1)"},
    {1017, ",T=T1,P=P1)"},
    {1018, ",T=T1,P=P1,R=R1)"},
    {1019, "-"},
    {1020, ",P=P1,h=h1)"},
    {1021, "-"},
    {1022, ",T=T1)"},
    {1023, ",T=T1,P=P1)"},
    {1024, ",T=T1,P=P1,R=R1)"},
    {1025, ",T=T1)"},
    {1026, ",T=T1,P=P1)"},
    {1027, ",T=T1,P=P1,R=R1)"},
    {1028, ",T=T1)"},
    {1029, ",T=T1,P=P1)"},
    {1030, ",T=T1,P=P1,R=R1)"},
    {1031, "-"},
    {1032, "-"},
    {1033, ",T=T1,P=P1,R=R1)"},
    {1034, "-"},
    {1035, "-"},
    {1036, ",T=T1,P=P1,w=w1)"},
    {1037, "-"},
    {1038, "-"},
    {1039, ",T=T1,P=P1,R=R1)"},
    {1040, "-"},
    {1041, "-"},
    {1042, ",T=T1,P=P1,w=w1)"},
    {1043, ",T=T1,P=P1)"},
    {1044, ",T=T1,P=P1)"},
    {1045, ",T=T1,P=P1,R=R1)"},
    {1046, "-"},
    {1047, ",T=T1)"},
    {1048, "-"},
    // Messages of this program beyond the table above.
    {2001, "The properties of %%1 are not available: the property routines of this substance are not built yet."},
    {2040, "%%1 of %%2 is not available: the correlation for it is not built yet."},
    {2052, "The problem asks to write %%1, outside the folder of the problem.  Do you want to allow this?"},
    {2053, "%%1 was not written: it lies outside the folder of the problem, and writing there was not allowed."},
    {2054, "There is not enough memory to read %%1."},
    {2055, "%%1 holds a line longer than %%2 characters and was not read."},
    {2056, "The lower limit of %%1 is above its upper limit (%%2)."},
    {2063, "Integrals over the runs of the Parametric table are not carried out yet."},
    {2064, "There is no Parametric table to solve."},
    {2065, "The Parametric table column %%1 is not a variable of the equations."},
    {2066, "Min/Max and uncertainty propagation over the runs of the Parametric table are not carried out yet."},
    {2067, "The Integral over %%1 in the equation %%2 did not reach the accuracy asked for: its smallest step "
           "(the smallest step fraction of the interval) is too large near %%1 = %%3."},
    {2068, "%%1 was not printed: no printer is installed."},
    {2069, "The help file %%1 could not be shown: the desktop has no program that opens it."},
    {2071, "The procedure %%1 passes at most 200 inputs and 200 outputs; this call has %%2."},
    {2072, "%%1 was not saved: %%2 has %%3, and a problem file holds at most %%4.  An earlier file of that name "
           "was left as it was."},
    {2073, "A Lookup table has from 1 to 9000 rows and from 1 to 1000 columns: %%1 cannot be made."},
    {2074, "%%1 was not taken: the problem shown has changes that are not saved, and a request from another "
           "program does not discard them.  Save the problem (or close it) first."},
    {2075, "QOR is currently running: a hidden start (/HIDE) does not start another copy.  Send the requests to "
           "the running copy, or start with /MULT."},
    {2076, "The distributable program needs a file name: '%%1' names none."},
    {2077, "The distributable program was written to %%1."},
    {2078, "%%1 was not written: a file of that name exists, and a RUN request writes its results only over a "
           "file an earlier RUN of this copy wrote.  Move the file away or rename the problem."},
    {2079, "QUIT was not carried out: the problem shown or the macro in the macro window has changes that are "
           "not saved, and a request from another program does not discard them.  Save them first, or send "
           "QUIT /DISCARD to end the program without them."},
    {2080, "The macro %%1 did not run to its end: %%2  Its log is %%3."},
    {2081, "Min/Max cannot start: %%1"},
    {2082, "Uncertainty propagation cannot start: %%1"},
    {2083, "%%1 is not a number.  Enter a numerical value or variable name."},
    {2084, "%%1 needs the data of at least %%2 rows, and Lookup %%3 has data in %%4."},
    {2085, "The search stopped at a point where the objective still changes along %%1, so the point found is not a minimum or maximum.  Try the other method or other guess values."},
    {2086, "The call %%1 gives %%2 argument(s): %%3 takes its %%4 input(s) and then the number of the output "
           "that the call returns."},
    {2087, "The call %%1 asks for output %%2 of %%3, which has %%4 output(s): the last argument must be a whole "
           "number from 1 to %%4."},
    {2088, "A Parametric table has from 1 to 99999 runs: %%1 runs cannot be made."},
    {2089, "The call of %%1 gives %%2 values for %%3, which holds %%4 values."},
    {2090, "%%1 is evaluated in real numbers and cannot take the complex value given for %%2."},
    {2091, "%%1 was not loaded: a problem loads external routines only from the user-library folder (USERLIB) of the program.  Load it with Load Library, or place it in USERLIB."},
    {2092, "The curve fit stopped after %%1 iterations where the sum of squared residuals still falls, so the parameters found are not a least-squares fit."},
    {2093, "%%1 was not carried out: a calculation is going on.  Send the request again when the calculation "
           "has ended."},
    {2094, "The distributable program cannot be written over the running program %%1."},
    {2095, "%%1 was changed by another program since it was opened or saved.  Replace it with the problem?  (No saves the problem under another name.)"},
    {2096, "%%1 was changed by another program since it was opened or saved, so it was not replaced."},
    {2097, "The unit-check listing of the Debug window is not available yet."},
    {2098, "%%1 was not written: the problem has no solution to save (it was not solved, or its last solve "
           "failed)."},
    {2099, "%%1 is not built yet."},
};

// Runs while the program is compiled, through the static_assert below, so the check costs nothing
// at run time. It compares each entry with its neighbour only, which is enough: if every id is
// above the one before it, the whole table ascends and no id can occur twice.
constexpr bool SortedWithUniqueIds() {
  // Starts at the second entry because each step looks back at the one before. A table of a single
  // entry would pass without a comparison.
  for (std::size_t i = 1; i < std::size(kMessageTable); ++i) {
    // The comparison includes equality, so a repeated id fails just as a misplaced one does. The
    // neighbours 9 and 11 pass, since a gap is no error; 11 followed by 9, or 11 twice, would give
    // false.
    if (kMessageTable[i - 1].id >= kMessageTable[i].id) return false;
  }
  return true;
}
// An entry put in the wrong place stops the build here. Without this check the program would still
// compile, but the binary search could miss entries that are in the table, and of two entries with
// the same id only the first would be found.
static_assert(SortedWithUniqueIds(), "message table must be sorted by id without repeats");

}  // namespace

// Gives a view of the table itself, not a copy. The table has static storage, so the view and the
// text pointers in it stay valid as long as the program runs. A caller that walks it meets the ids
// in ascending order.
std::span<const TMessageEntry> MessageTableEntries() { return kMessageTable; }

// Returns the text as it stands in the table, with placeholders such as %%1 still unfilled. The
// result is never null: an id that is not in the table gives an empty string. No entry has an
// empty text, so an empty result tells a caller that the id is unknown. The pointer refers to a
// string literal, so it must not be freed and it stays valid for the whole run.
const char* MessageTableText(TMessageId id) {
  // Points one past the last entry. It serves both as the bound of the search and as the mark for
  // an id above all those in the table, and it must not be dereferenced.
  const auto* end = std::end(kMessageTable);
  // Finds the first entry whose id is not below the one asked for. That is the wanted entry if it
  // exists, else the next higher one: id 9 lands on its own entry, while id 10, which the table
  // lacks, lands on 11. The lambda compares an entry with a bare id, so no dummy entry has to be
  // built for the search.
  const auto* it = std::lower_bound(std::begin(kMessageTable), end, id,
                                    [](const TMessageEntry& e, TMessageId key) { return e.id < key; });
  // The end test has to come first, because an id such as 3000 is above the last entry and leaves
  // nothing to read. The id test then rejects a near miss: id 10 stopped at entry 11, and id 0 or
  // a negative id stops at the first entry, so these give the empty string and not the text of
  // another message.
  return (it != end && it->id == id) ? it->text : "";
}

}  // namespace qor
