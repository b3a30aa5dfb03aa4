CREATE TABLE [dbo].[CMSMB] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MB001] [varchar](6) NOT NULL,
	[MB002] [nvarchar](30) NULL,
	CONSTRAINT [PK_CMSMB] PRIMARY KEY CLUSTERED ([MB001]) ON [PRIMARY]
) ON [PRIMARY]
GO
