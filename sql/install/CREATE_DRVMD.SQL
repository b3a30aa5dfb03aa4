/* 欄位代碼 */
CREATE TABLE [dbo].[DRVMD] (
	[MD001] [varchar](20) NOT NULL,
	[MD002] [varchar](20) NOT NULL,
	[MD003] [varchar](60) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_DRVMD] PRIMARY KEY CLUSTERED ([MD001], [MD002]) ON [PRIMARY]
) ON [PRIMARY]
GO
