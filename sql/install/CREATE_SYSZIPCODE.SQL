/* 郵遞區號 */
CREATE TABLE [dbo].[SYSZIPCODE] (
	[ZIPCODE] [varchar](6) NOT NULL,
	[CITY] [varchar](20) NOT NULL,
	[AREA] [varchar](20) NOT NULL,
	[ROAD] [varchar](60) NOT NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_SYSZIPCODE] PRIMARY KEY CLUSTERED ([CITY], [AREA], [ROAD], [ZIPCODE]) ON [PRIMARY]
) ON [PRIMARY]
GO
