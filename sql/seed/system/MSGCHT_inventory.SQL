/* 訊息: 盤點彙總、借出入單及借出入歸還單確認 */
INSERT INTO MSGCHT (TYPE,ID,MSG,CREATOR,FLAG) VALUES ('E','100118','此底稿編號已執行過盤點資料更新,不可取消彙總!','PKG',1)
GO
INSERT INTO MSGCHT (TYPE,ID,MSG,CREATOR,FLAG) VALUES ('E','100571','此單據已有銷貨單號: %s 不可取消確認!','PKG',1)
GO
INSERT INTO MSGCHT (TYPE,ID,MSG,CREATOR,FLAG) VALUES ('E','100572','此單據已有進貨單號: %s 不可取消確認!','PKG',1)
GO
INSERT INTO MSGCHT (TYPE,ID,MSG,CREATOR,FLAG) VALUES ('E','100573','此單據已有借出入歸還單號: %s 不可取消確認!','PKG',1)
GO
INSERT INTO MSGCHT (TYPE,ID,MSG,CREATOR,FLAG) VALUES ('E','100543','此單據已自動結案或已有歸還量,不可取消確認!','PKG',1)
GO
