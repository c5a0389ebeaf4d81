      * Reads the records of cobol.layout from the file named by its
      * first argument and prints each as one line of its values.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. COBOLREAD.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT IN-FILE ASSIGN TO IN-NAME
               ORGANIZATION IS RECORD SEQUENTIAL.
       DATA DIVISION.
       FILE SECTION.
       FD IN-FILE.
       01 IN-REC.
          05 R-NAME     PIC X(12).
          05 R-BALANCE  PIC S9(7)V99 COMP-3.
          05 R-QTY      PIC 9(5) COMP-3.
          05 R-COUNT    PIC S9(9) COMP-5.
          05 R-SMALL    PIC S9(4) COMP-5.
          05 R-CODE     PIC 9(6).
          05 R-RATE     COMP-2.
       WORKING-STORAGE SECTION.
       01 IN-NAME       PIC X(200).
       01 AT-END        PIC X VALUE "N".
       01 E-BALANCE     PIC -(7)9.99.
       01 E-QTY         PIC Z(4)9.
       01 E-COUNT       PIC -(10)9.
       01 E-SMALL       PIC -(5)9.
       01 E-RATE        PIC -(3)9.999.
       PROCEDURE DIVISION.
           ACCEPT IN-NAME FROM ARGUMENT-VALUE
           OPEN INPUT IN-FILE
           PERFORM UNTIL AT-END = "Y"
               READ IN-FILE
                   AT END MOVE "Y" TO AT-END
                   NOT AT END
                       MOVE R-BALANCE TO E-BALANCE
                       MOVE R-QTY TO E-QTY
                       MOVE R-COUNT TO E-COUNT
                       MOVE R-SMALL TO E-SMALL
                       MOVE R-RATE TO E-RATE
                       DISPLAY "[" R-NAME "]" E-BALANCE " " E-QTY " "
                           E-COUNT " " E-SMALL " " R-CODE " " E-RATE
               END-READ
           END-PERFORM
           CLOSE IN-FILE
           STOP RUN.
