/* 進銷項憑證格式代號的開窗 */
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('TAXMC','W80','W','進項格式代號','開窗:進項憑證的格式代號(21~29)',
'SELECT CODE,NAME FROM (SELECT ''21'' AS CODE,''進項三聯式、電子計算機統一發票'' AS NAME UNION ALL SELECT ''22'' AS CODE,''進項二聯式收銀機統一發票、載有稅額之其他憑證'' AS NAME UNION ALL SELECT ''23'' AS CODE,''進貨退出或折讓證明單(三聯式、電子計算機)'' AS NAME UNION ALL SELECT ''24'' AS CODE,''進貨退出或折讓證明單(二聯式收銀機)'' AS NAME UNION ALL SELECT ''25'' AS CODE,''進項三聯式收銀機統一發票及一般稅額計算之電子發票'' AS NAME UNION ALL SELECT ''26'' AS CODE,''彙總登錄之進項憑證'' AS NAME UNION ALL SELECT ''27'' AS CODE,''彙總登錄之其他憑證'' AS NAME UNION ALL SELECT ''28'' AS CODE,''海關代徵營業稅繳納證'' AS NAME UNION ALL SELECT ''29'' AS CODE,''海關退還溢繳營業稅申報單'' AS NAME) AS T'+CHAR(13)+'/*WHERE*/ WHERE 1=1 '+CHAR(13)+'ORDER BY CODE',
'',
'CODE,格式代號,4,字串'+CHAR(13)+'NAME,格式名稱,40,字串',
'CODE;格式代號;CODE;CODE'+CHAR(13)+'NAME;格式名稱;NAME;NAME',
'',
'CODE,NAME','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('TAXMC','W81','W','銷項格式代號','開窗:銷項憑證的格式代號(31~38)',
'SELECT CODE,NAME FROM (SELECT ''31'' AS CODE,''銷項三聯式、電子計算機統一發票'' AS NAME UNION ALL SELECT ''32'' AS CODE,''銷項二聯式、二聯式收銀機統一發票'' AS NAME UNION ALL SELECT ''33'' AS CODE,''銷貨退回或折讓證明單(三聯式、電子計算機)'' AS NAME UNION ALL SELECT ''34'' AS CODE,''銷貨退回或折讓證明單(二聯式)'' AS NAME UNION ALL SELECT ''35'' AS CODE,''銷項三聯式收銀機統一發票及一般稅額計算之電子發票'' AS NAME UNION ALL SELECT ''36'' AS CODE,''免用統一發票'' AS NAME UNION ALL SELECT ''37'' AS CODE,''銷項憑證、特種稅額計算之電子發票'' AS NAME UNION ALL SELECT ''38'' AS CODE,''特種稅額計算之電子發票之銷貨退回或折讓證明單'' AS NAME) AS T'+CHAR(13)+'/*WHERE*/ WHERE 1=1 '+CHAR(13)+'ORDER BY CODE',
'',
'CODE,格式代號,4,字串'+CHAR(13)+'NAME,格式名稱,40,字串',
'CODE;格式代號;CODE;CODE'+CHAR(13)+'NAME;格式名稱;NAME;NAME',
'',
'CODE,NAME','PKG',1)
GO
