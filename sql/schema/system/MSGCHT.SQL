/* 訊息代碼 */
CREATE TABLE [dbo].[MSGCHT] (
	[TYPE] [varchar](1) NOT NULL,
	[ID] [varchar](6) NOT NULL,
	[MSG] [varchar](1000) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_MSGCHT] PRIMARY KEY CLUSTERED ([TYPE], [ID]) ON [PRIMARY]
) ON [PRIMARY]
GO
