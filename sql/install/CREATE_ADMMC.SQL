/* 資料表代號 */
CREATE TABLE [dbo].[ADMMC] (
	[MC001] [varchar](30) NOT NULL,
	[MC002] [varchar](60) NULL,
	[MC003] [varchar](255) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_ADMMC] PRIMARY KEY CLUSTERED ([MC001]) ON [PRIMARY]
) ON [PRIMARY]
GO
