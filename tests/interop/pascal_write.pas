{ Writes 63 records of pascal.layout to the file named by its first
  argument: a file of packed record, as Free Pascal lays it out. Three of
  set values, then 60 whose values follow a counter. }
program PascalWrite;

type
  TItem = packed record
    Id: LongInt;
    Qty: SmallInt;
    Stock: Word;
    Flag: Byte;
    Price: Double;
    Rate: Single;
    Name: string[15];
    Code: array[1..4] of Char;
  end;

var
  Items: file of TItem;
  Item: TItem;
  I: Integer;
  Number: string;

procedure Put(Id: LongInt; Qty: SmallInt; Stock: Word; Flag: Byte;
              Price: Double; Rate: Single; const Name: string; const Code: string);
var
  I: Integer;
begin
  FillChar(Item, SizeOf(Item), 0);
  Item.Id := Id;
  Item.Qty := Qty;
  Item.Stock := Stock;
  Item.Flag := Flag;
  Item.Price := Price;
  Item.Rate := Rate;
  Item.Name := Name;
  for I := 1 to 4 do
    if I <= Length(Code) then Item.Code[I] := Code[I] else Item.Code[I] := ' ';
  Write(Items, Item);
end;

begin
  Assign(Items, ParamStr(1));
  Rewrite(Items);
  Put(1, -3, 65535, 7, 19.99, 0.5, 'Widget', 'W1');
  Put(-2147483648, 32767, 0, 255, -1.0E10, -0.125, 'Gadget deluxe', 'GDLX');
  Put(0, 0, 0, 0, 0, 0, '', '');
  for I := 1 to 60 do
  begin
    Str(I, Number);
    Put(I * 7919 - 200000, I * 523 - 16000, I * 1031, I * 4, I * 3.7 - 100,
        I / 7 - 2, 'Item ' + Number, 'N' + Number);
  end;
  Close(Items);
end.
